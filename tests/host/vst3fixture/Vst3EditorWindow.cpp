/*
 * Embeds a plug-in's editor in a plain top-level X window, using one display connection for the
 * whole process, and drives it as a host would. The constructor creates and maps the window, makes
 * itself the view's frame, then attaches the view. close detaches the view, and the destructor
 * destroys the window after that. Captures read the window's pixels through Composite redirection,
 * clicks are synthetic events sent to the plug-in's child window, and resizeView follows the
 * plug-in's size requests. Most calls end with XSync so the server has acted before the caller
 * goes on.
 */
#include "Vst3EditorWindow.h"

#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>

namespace Vst3Fixture
{
using namespace Steinberg;

namespace
{
Display* fixtureDisplay()
{
    // The connection is opened once, on first use, as a function-local static. A failed open stays
    // null for the rest of the process, and the atoms are created only on that first call.
    static Display* const display = []
    {
        auto* opened = XOpenDisplay (nullptr);
        createWindowManagerAtoms (opened);
        return opened;
    }();

    return display;
}

/** The plug-in's own window inside the host's window: its first child. */
::Window plugInWindowIn (Display* display, ::Window host)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;

    // XQueryTree returns zero on failure and lists children in stacking order, bottom first. With
    // no child, found stays 0.
    if (XQueryTree (display, host, &root, &parent, &children, &count) != 0 && count > 0)
        found = children[0];

    // Xlib allocates the list, so it is freed whichever branch ran.
    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

bool EditorWindow::prepareDisplay()
{
    return fixtureDisplay() != nullptr;
}

EditorWindow::EditorWindow (PlugIn& plugIn, RunLoop& loop, int x, int y) : runLoop (loop)
{
    auto* display = fixtureDisplay();

    if (display == nullptr)
    {
        error = "no X display";
        return;
    }

    auto created = plugIn.createView();
    ViewRect size {};

    // Only X11 embedding is accepted. The size the view reports here becomes the host window's
    // size.
    if (created == nullptr || created->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue ||
        created->getSize (&size) != kResultOk)
    {
        error = "the plug-in has no X11 editor";
        return;
    }

    width = size.getWidth();
    height = size.getHeight();
    const auto screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), x, y, (unsigned) width, (unsigned) height, 0,
                                  BlackPixel (display, screen), BlackPixel (display, screen));
    // Kept in a picture of its own: captures show the editor even where other programs' windows
    // on the same display cover it.
    XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
    XMapWindow (display, window);
    XSync (display, False);

    // The frame first: the view asks it for the run loop while it attaches.
    created->setFrame (this);

    // On failure the frame is cleared again so the view keeps no pointer to this object. view
    // stays null, so isOpen is false, and created releases the view as it leaves scope.
    if (created->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        created->setFrame (nullptr);
        error = "the view did not attach";
        return;
    }

    view = created;
}

EditorWindow::~EditorWindow()
{
    // The view is detached before the window it lives in is destroyed.
    close();

    if (window != 0)
    {
        XDestroyWindow (fixtureDisplay(), window);
        XSync (fixtureDisplay(), False);
    }
}

void EditorWindow::close()
{
    if (view == nullptr)
        return;

    view->removed();
    view->setFrame (nullptr);
    view = nullptr;
}

void EditorWindow::setHostWindowMapped (bool mapped)
{
    if (mapped)
        XMapWindow (fixtureDisplay(), window);
    else
        XUnmapWindow (fixtureDisplay(), window);

    XSync (fixtureDisplay(), False);
}

std::vector<std::uint32_t> EditorWindow::capture() const
{
    std::vector<std::uint32_t> pixels;
    // A failed read gives an empty vector, which countChangedPixels treats as a size mismatch
    // against any non-empty capture.
    auto* image = XGetImage (fixtureDisplay(), window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    // Pixels are packed row by row: column c of row r sits at r * width + c, so a 200 by 100
    // window gives 20000 entries.
    pixels.reserve ((size_t) (width * height));

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back ((std::uint32_t) XGetPixel (image, column, row));

    XDestroyImage (image);
    return pixels;
}

void EditorWindow::click (int x, int y)
{
    auto* display = fixtureDisplay();
    const auto target = plugInWindowIn (display, window);

    // No click is sent while the host window has no child window.
    if (target == 0)
        return;

    XEvent event {};
    auto& button = event.xbutton;
    button.display = display;
    button.window = target;
    button.root = DefaultRootWindow (display);
    button.subwindow = 0;
    button.x = x;
    button.y = y;
    button.same_screen = True;
    button.button = Button1;

    // One event structure serves all three events, since they share the position fields. Each
    // event takes the next clickTime, so the first click is stamped 1, 2 and 3.
    event.type = MotionNotify;
    event.xmotion.time = clickTime++;
    XSendEvent (display, target, True, PointerMotionMask, &event);

    event.type = ButtonPress;
    button.time = clickTime++;
    XSendEvent (display, target, True, ButtonPressMask, &event);

    event.type = ButtonRelease;
    // The release carries Button1Mask because the button is down at the moment it is released. The
    // press keeps state 0.
    button.state = Button1Mask;
    button.time = clickTime++;
    XSendEvent (display, target, True, ButtonReleaseMask, &event);
    XSync (display, False);
}

tresult PLUGIN_API EditorWindow::resizeView (IPlugView* resized, ViewRect* newSize)
{
    // Only the view this frame holds may resize. The window and the stored size change first, so
    // onSize finds its parent already at the new size.
    if (resized == nullptr || newSize == nullptr || resized != view.get())
        return kInvalidArgument;

    width = newSize->getWidth();
    height = newSize->getHeight();
    XResizeWindow (fixtureDisplay(), window, (unsigned) width, (unsigned) height);
    XSync (fixtureDisplay(), False);
    return resized->onSize (newSize);
}

tresult PLUGIN_API EditorWindow::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    // Every editor gets the same loop: the host has one.
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        return runLoop.queryInterface (iid, object);

    *object = nullptr;
    return kNoInterface;
}

long EditorWindow::countChangedPixels (const std::vector<std::uint32_t>& before,
                                       const std::vector<std::uint32_t>& after)
{
    // Captures of different sizes count as wholly changed: 100 against 120 pixels gives 120.
    if (before.size() != after.size())
        return (long) std::max (before.size(), after.size());

    long changed = 0;

    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;

    return changed;
}
} // namespace Vst3Fixture
