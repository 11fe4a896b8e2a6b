#include "DeviceTransform.h"

#include <cmath>

namespace KelvarisLum
{
namespace
{
/** The software renderer keeps its state in a protected stack and offers no getter; a pointer
    to that member, formed in a class derived from the renderer, reads it. */
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleListClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

    static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& context)
    {
        const auto stackMember = &SoftwareRendererState::stack;
        return *(context.*stackMember);
    }
};

juce::LowLevelGraphicsSoftwareRenderer* softwareRenderer (juce::Graphics& g)
{
    return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
}

/** Where the component's origin lies in the window that paints it: a window paints from its own
    origin, a component painted without one (into an image) from its parent's. */
juce::Point<int> positionInWindow (const juce::Component& component)
{
    juce::Point<int> position;
    auto* c = &component;

    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        position += c->getPosition();

    return c->isOnDesktop() ? position : position + c->getPosition();
}
} // namespace

std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    if (auto* software = softwareRenderer (g))
        return SoftwareRendererState::of (*software).transform.getTransform();

    return std::nullopt;
}

std::optional<DevicePlacement> devicePlacement (juce::Graphics& g, const juce::Component& component)
{
    const auto context = deviceTransform (g);

    if (! context.has_value() || context->mat01 != 0.0f || context->mat10 != 0.0f || ! (context->mat00 > 0.0f)
        || ! (context->mat11 > 0.0f))
        return std::nullopt;

    // The pass's image lies a whole number of pixels from the window's origin: the nearest
    // whole number to where the component would lie in a whole repaint.
    const auto position = positionInWindow (component).toFloat();
    const juce::Point<int> shift (juce::roundToInt (context->mat00 * position.x - context->getTranslationX()),
                                  juce::roundToInt (context->mat11 * position.y - context->getTranslationY()));

    auto window = *context;
    window.mat02 = context->mat02 + (float) shift.x;
    window.mat12 = context->mat12 + (float) shift.y;
    return DevicePlacement { *context, window, shift };
}

std::optional<juce::RectangleList<int>> deviceClip (juce::Graphics& g)
{
    auto* software = softwareRenderer (g);

    if (software == nullptr)
        return std::nullopt;

    auto& state = SoftwareRendererState::of (*software);

    if (state.clip == nullptr)
        return juce::RectangleList<int>();

    if (auto* list = dynamic_cast<SoftwareRendererState::RectangleListClip*> (state.clip.get()))
        return list->clip;

    return std::nullopt;
}
} // namespace KelvarisLum
