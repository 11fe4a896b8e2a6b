#include "DeviceTransform.h"

namespace KelvarisLum
{
namespace
{
/** The software renderer keeps its transform in a protected state stack and offers no getter;
    a pointer to that member, formed in a class derived from the renderer, reads it. */
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::AffineTransform transformOf (juce::LowLevelGraphicsSoftwareRenderer& context)
    {
        const auto stackMember = &SoftwareRendererState::stack;
        return (context.*stackMember)->transform.getTransform();
    }
};
} // namespace

std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    if (auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()))
        return SoftwareRendererState::transformOf (*software);

    return std::nullopt;
}
} // namespace KelvarisLum
