#include "engine/render/ShapeNode.h"

#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

class ShapeNodeTest : public RenderTest {};

// Opacity fades what is drawn, not the shape: the same shape at full opacity afterwards is whole again.
TEST_F(ShapeNodeTest, OpacityFadesTheDrawingAndLeavesTheShape) {
    Retained<ShapeNode> shape(ShapeNode::create());
    shape->drawSolidRect({0, 0}, {16, 16}, RgbaF(1, 1, 1, 1));
    shape->drawSolidRect({20, 0}, {36, 16}, RgbaF(1, 0, 0, 0.5f));
    struct Case {
        std::uint8_t opacity;
        std::uint32_t white, halfRed;  // over the black frame
    };
    for (const Case& c : {Case{128, rgba(128, 128, 128), rgba(64, 0, 0)}, Case{255, rgba(255, 255, 255), rgba(128, 0, 0)},
                          Case{0, rgba(0, 0, 0), rgba(0, 0, 0)}}) {
        SCOPED_TRACE(static_cast<int>(c.opacity));
        shape->setOpacity(c.opacity);
        Image frame = drawFrame([&](Renderer& r) { shape->visit(&r, Mat4::identity(), 0); });
        EXPECT_EQ(hex(at(frame, 8, 8)), hex(c.white));
        EXPECT_EQ(hex(at(frame, 28, 8)), hex(c.halfRed));
    }
}

}  // namespace
}  // namespace brisk::testing
