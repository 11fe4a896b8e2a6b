#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstring>

/** A top-level component painted as the framework's Linux window paints it, into images the
    test holds: the window's image and, beside it, what the X server shows.

    What it reproduces, step by step, of the Linux peer (juce_linux_Windowing.cpp, JUCE 7.0.5):
    every repaint the component tree asks for reaches the window as a rectangle of the
    component, is clipped to the window, scaled by the display's scale to the smallest integer
    rectangle around it and added to one list of pending rectangles (LinuxComponentPeer::repaint,
    LinuxRepaintManager::repaint). A pass (performAnyPendingRepaintsNow) takes the whole list; an
    ARGB window image at least as large as its bounds is kept between passes (made anew only to
    grow, its sides rounded up to 32 as XWindowSystem::createImage does), every pending rectangle
    of it is cleared, and the component is painted through a software renderer whose origin is
    the list's bounds, whose clip is the list and whose transform is the display's scale
    (ComponentPeer::handlePaint, paintEntireComponent); then every rectangle is copied onto the
    screen (blitToWindow). The repaints are taken where the framework tells a component's cached
    image of them, before it passes them on to a peer.

    This replay was chosen over grabbing a real window's pixels under Xvfb: it sees every pass
    exactly (a real window also paints on its own timer, and the X server's copy lags by a
    shared-memory completion event), it runs at any scale (a real window takes its scale from
    the desktop's settings), and it counts the framework's clearing and copying.
*/
class LinuxWindowReplay
{
public:
    /** `keepsScreen` false leaves out the copy onto the screen, which is the X server's work. */
    LinuxWindowReplay (juce::Component& windowComponent, double displayScale, bool keepsScreen = true)
        : window (windowComponent), scale (displayScale), keepScreen (keepsScreen)
    {
        // A window shows its component: the framework passes on no repaint of a hidden one.
        window.setVisible (true);
        window.setCachedComponentImage (new RepaintRecorder (*this));
        window.repaint();
    }

    ~LinuxWindowReplay() { window.setCachedComponentImage (nullptr); }

    /** As the window does when the display's scale changes: everything is repainted. */
    void setScale (double newScale)
    {
        scale = newScale;
        window.repaint();
    }

    double getScale() const noexcept { return scale; }

    /** One pass of the window's pending repaints; false when none were pending. */
    bool paintPending()
    {
        const auto regions = pending;
        pending.clear();
        const auto total = regions.getBounds();

        if (total.isEmpty())
            return false;

        if (image.isNull() || image.getWidth() < total.getWidth() || image.getHeight() < total.getHeight())
            image = juce::Image (juce::Image::ARGB, (total.getWidth() + 31) & ~31, (total.getHeight() + 31) & ~31, false,
                                 juce::SoftwareImageType());

        auto adjusted = regions;
        adjusted.offsetAll (-total.getX(), -total.getY());

        for (const auto& r : regions)
        {
            image.clear (r - total.getPosition());
            clearedPixels += (std::int64_t) r.getWidth() * r.getHeight();
        }

        {
            juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), adjusted);
            context.addTransform (juce::AffineTransform::scale ((float) scale));
            juce::Graphics g (context);
            window.paintEntireComponent (g, true);
        }

        for (const auto& r : regions)
        {
            if (keepScreen)
                copyPixels (image, r - total.getPosition(), screenImage(), r.getPosition());

            blittedPixels += (std::int64_t) r.getWidth() * r.getHeight();
        }

        ++passes;
        return true;
    }

    /** The window's pixels as the X server holds them after the passes so far. */
    const juce::Image& screenImage()
    {
        const auto size = (window.getLocalBounds().toDouble() * scale).getSmallestIntegerContainer();

        if (screen.isNull() || screen.getBounds() != size)
        {
            juce::Image resized (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());

            if (screen.isValid())
                juce::Graphics (resized).drawImageAt (screen, 0, 0);

            screen = resized;
        }

        return screen;
    }

    const juce::RectangleList<int>& pendingRegions() const noexcept { return pending; }

    std::int64_t clearedPixels = 0; // cleared by the framework before painting
    std::int64_t blittedPixels = 0; // copied onto the screen
    int passes = 0;

private:
    /** The framework hands a component's cached image every repaint of the component before it
        passes it on; this one paints nothing itself, as the window's top component never
        paints through its cached image. */
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (LinuxWindowReplay& r) : replay (r) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (replay.window.getLocalBounds()); }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            replay.addRepaint (area);
            return true;
        }

        void releaseResources() override {}

        LinuxWindowReplay& replay;
    };

    /** What putting an image on the X server does: the pixels replace the window's. */
    static void copyPixels (const juce::Image& source, juce::Rectangle<int> area, const juce::Image& target, juce::Point<int> at)
    {
        const auto clipped = area.getIntersection (source.getBounds())
                                 .getIntersection (target.getBounds() - at + area.getPosition());

        if (clipped.isEmpty())
            return;

        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (target, juce::Image::BitmapData::writeOnly);
        const auto offset = at - area.getPosition();

        for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (clipped.getX() + offset.x, y + offset.y), from.getPixelPointer (clipped.getX(), y),
                         (size_t) (clipped.getWidth() * from.pixelStride));
    }

    void addRepaint (juce::Rectangle<int> area)
    {
        const auto inWindow = area.getIntersection (window.getLocalBounds());

        if (! inWindow.isEmpty())
            pending.add (inWindow * scale);
    }

    juce::Component& window;
    double scale;
    bool keepScreen;
    juce::Image image, screen;
    juce::RectangleList<int> pending;
};
