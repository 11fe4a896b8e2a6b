/*
 * Runs one layout per case, grid or flex, with NaN or infinity in every size field of one child
 * and its container, and checks that the call returns, records the container and leaves the
 * child's component with no negative width or height; GuiTest holds the framework's GUI state for
 * each test.
 */
#include "LayoutTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
using namespace LayoutTestSupport;

// A description can spell sizes such as "nanpx" or "infpx"; laying them out must neither hang
// nor crash, and every rectangle it hands out must be made of ordinary integers.
struct NonFiniteCase
{
    const char* name;
    LayoutNode::Type containerType;
    float value;
};

class NonFiniteSizes : public GuiTest<::testing::TestWithParam<NonFiniteCase>>
{
};

TEST_P (NonFiniteSizes, LayOutWithoutHangingOrCrashing)
{
    auto container = makeNode (GetParam().containerType, "box");
    auto odd = sizedChild (40.0f, 30.0f);
    odd.id = "odd";
    // Width, height, basis, grow, the first column and the gap all get the same value, so these
    // fields are set whichever container type the case picks.
    odd.width = px (GetParam().value);
    odd.height = px (GetParam().value);
    odd.basis = px (GetParam().value);
    odd.grow = GetParam().value;
    container.columns = { px (GetParam().value), fr (1.0f) };
    container.gap = GetParam().value;
    container.children = { odd, sizedChild (20.0f, 20.0f) };

    // Only "odd" gets a component; the second child has an empty id and none, so only the odd
    // child's placed bounds are read.
    ComponentSet components ({ "odd" });
    const auto result = GuiSystem::applyLayout (container, { 0, 0, 300, 200 }, components.map());

    EXPECT_EQ (result.nodeBounds.count ("box"), 1u);
    const auto placed = components["odd"].getBounds();
    EXPECT_GE (placed.getWidth(), 0);
    EXPECT_GE (placed.getHeight(), 0);
}

// The last argument names each instance after its case, so each name must stay a valid test name.
INSTANTIATE_TEST_SUITE_P (GridAndFlex, NonFiniteSizes,
                          ::testing::Values (NonFiniteCase { "gridNaN", LayoutNode::Type::grid, std::nanf ("") },
                                             NonFiniteCase { "gridInfinity", LayoutNode::Type::grid,
                                                             std::numeric_limits<float>::infinity() },
                                             NonFiniteCase { "flexNaN", LayoutNode::Type::flex, std::nanf ("") },
                                             NonFiniteCase { "flexInfinity", LayoutNode::Type::flex,
                                                             std::numeric_limits<float>::infinity() }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
