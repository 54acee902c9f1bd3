// Visits skip the draw of nodes whose drawn bounds lie wholly outside the view being drawn: the frame,
// or the render canvas open at the time.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/ColorLayer.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/ShapeNode.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

constexpr std::uint32_t RED = rgba(255, 0, 0), GREEN = rgba(0, 255, 0), K = rgba(0, 0, 0);

class ViewCullingTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        texture_.reset(makeTexture(4, 4, std::vector<std::uint32_t>(16, RED)));
    }

    // A red 8 x 8 node of each kind with drawn bounds, lower-left corner at the node's position.
    Node* make(int kind) {
        Node* node = nullptr;
        switch (kind) {
            case 0: node = Sprite::createWithTexture(texture_.get()); break;
            case 1: node = ColorLayer::create(Rgba8(255, 0, 0, 255), 8, 8); break;
            case 2: {
                Retained<ImageFrame> frame(ImageFrame::create(texture_.get()));
                node = NineSliceSprite::create(frame.get(), Size(8, 8), {1, 1, 1, 1});
                break;
            }
            case 3: {
                ShapeNode* shape = ShapeNode::create();
                shape->drawSolidRect({0, 0}, {8, 8}, {1, 0, 0, 1});
                node = shape;
                break;
            }
        }
        if (kind == 0) node->setScale(2);  // the 4 x 4 texture drawn 8 x 8
        node->setAnchorPoint({0, 0});
        return node;
    }

    Retained<Texture> texture_;
};

const char* const kKinds[] = {"sprite", "colour layer", "nine-slice sprite", "shape"};

TEST_F(ViewCullingTest, NodesWhollyOutsideTheFrameAreNotDrawn) {
    struct Case {
        Vec2 at;
        bool drawn;
        Vec2 probe;  // a frame pixel the node covers when drawn
    };
    const Case cases[] = {
        {{10, 10}, true, {13, 13}},
        {{-4, 30}, true, {0, 33}},           // straddles the left edge
        {{60, 60}, true, {63, 63}},          // straddles the top-right corner
        {{-8.5f, 30}, false, {}},            // just beyond the left edge
        {{kFrame + 0.5f, 30}, false, {}},    // beyond the right edge
        {{30, -20}, false, {}},              // below
        {{30, kFrame + 100.0f}, false, {}},  // above
        {{-20, -20}, false, {}},             // beyond a corner
    };
    // The frame upright, and turned upside down (a projection that is not axis-aligned: the general
    // test in clip space decides there).
    const Mat4 turned = Mat4::rotationZ(3.14159265f) * projection();
    for (bool upsideDown : {false, true}) {
        for (int kind = 0; kind < 4; ++kind) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(kKinds[kind]) + " at " + std::to_string(c.at.x) + ", " +
                             std::to_string(c.at.y) + (upsideDown ? " upside down" : ""));
                Retained<Node> node(make(kind));
                node->setPosition(c.at);
                Image frame = drawFrame([&](Renderer& r) { node->visit(&r, Mat4::identity(), 0); },
                                        upsideDown ? turned : projection());
                EXPECT_EQ(renderer_.stats().vertices > 0, c.drawn);
                EXPECT_NE(node->drawOrder(), 0u);  // visited either way
                if (c.drawn) {
                    int x = static_cast<int>(c.probe.x), y = static_cast<int>(c.probe.y);
                    if (upsideDown) x = kFrame - 1 - x, y = kFrame - 1 - y;
                    EXPECT_EQ(hex(at(frame, x, y)), hex(RED));
                }
            }
        }
    }
}

TEST_F(ViewCullingTest, TransformsAndChildrenAreTakenIntoAccount) {
    // Moved back into the frame by its parent: drawn.
    Retained<Node> parent(Node::create());
    parent->setPosition(100, 0);
    Node* child = make(1);
    child->setPosition(-90, 10);
    parent->addChild(child);
    drawFrame([&](Renderer& r) { parent->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(renderer_.stats().vertices, 4u);

    // Off the frame, but turned by 180 degrees about its corner it swings back in.
    Retained<Node> turned(make(1));
    turned->setPosition(70, 20);
    turned->setRotation(180);
    Image frame = drawFrame([&](Renderer& r) { turned->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(hex(at(frame, 64 - 1, 17)), hex(RED));

    // A culled node's children still draw where they are visible.
    Retained<Node> outside(make(1));
    outside->setPosition(-50, 10);
    ColorLayer* inside = ColorLayer::create(Rgba8(0, 255, 0, 255), 8, 8);
    inside->setPosition(60, 0);
    outside->addChild(inside);
    frame = drawFrame([&](Renderer& r) { outside->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(renderer_.stats().vertices, 4u);
    EXPECT_EQ(hex(at(frame, 12, 12)), hex(GREEN));
    EXPECT_EQ(hex(at(frame, 5, 12)), hex(K));
}

TEST_F(ViewCullingTest, TurnedAndStretchedNodesNearTheEdgesAreTestedWhereTheyLand) {
    // Each node sits where its untransformed rectangle would lie beyond the frame (or inside it) and
    // its own turn or stretch decides. A turn of 90 degrees clockwise about the corner maps the 8 x 8
    // rectangle onto x 0..8, y -8..0 of its position.
    struct Case {
        Vec2 at;
        float rotation;
        Vec2 scale;
        bool drawn;
        Vec2 probe;
    };
    const Case cases[] = {
        {{-4, 30}, 90, {1, 1}, true, {1, 25}},        // turned onto the left edge
        {{30, 69}, 90, {1, 1}, true, {33, 63}},       // turned down into the frame from above
        {{-12, 30}, 90, {1, 1}, false, {}},           // turned, still beyond the left edge
        {{66, 10}, 270, {1, 1}, true, {62, 13}},      // turned back in over the right edge
        {{-20, 30}, 0, {3, 1}, true, {2, 33}},        // stretched in over the left edge
        {{30, -20}, 0, {1, 2.6f}, true, {33, 0}},     // stretched up in from below
        {{30, -20}, 0, {1, 2.4f}, false, {}},         // stretched, still short of the frame
        {{50, 30}, 0, {-8, 1}, true, {1, 33}},        // mirrored: reaches left from x 50 over the frame
        {{-2, 30}, 0, {-1, 1}, false, {}},            // mirrored away beyond the left edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y) + " turned " + std::to_string(c.rotation));
        Retained<Node> node(make(1));
        node->setPosition(c.at);
        node->setRotation(c.rotation);
        node->setScaleX(c.scale.x);
        node->setScaleY(c.scale.y);
        Image frame = drawFrame([&](Renderer& r) { node->visit(&r, Mat4::identity(), 0); });
        EXPECT_EQ(renderer_.stats().vertices > 0, c.drawn);
        if (c.drawn) {
            EXPECT_EQ(hex(at(frame, static_cast<int>(c.probe.x), static_cast<int>(c.probe.y))), hex(RED));
        }
    }
}

TEST_F(ViewCullingTest, ASpriteWhoseQuadMovesAfterADrawIsTestedWhereItNowIs) {
    // Culled at first; a wider untrimmed size then centres the picture 18 points further right, back
    // over the left edge of the frame.
    Retained<Node> node(make(0));
    auto* sprite = static_cast<Sprite*>(node.get());
    node->setPosition(-40, 10);
    drawFrame([&](Renderer& r) { node->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(renderer_.stats().vertices, 0u);
    sprite->setTextureRect(Rect(0, 0, 4, 4), false, Size(40, 4));
    Image frame = drawFrame([&](Renderer& r) { node->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(renderer_.stats().vertices, 4u);
    EXPECT_EQ(hex(at(frame, 1, 13)), hex(RED));
    // And back out again.
    sprite->setTextureRect(Rect(0, 0, 4, 4), false, Size(4, 4));
    drawFrame([&](Renderer& r) { node->visit(&r, Mat4::identity(), 0); });
    EXPECT_EQ(renderer_.stats().vertices, 0u);
}

TEST_F(ViewCullingTest, SubtreesDeclaredOutsideTheViewAreSkippedWhole) {
    // An element whose declared bounds (its 8 x 8 square) follow it and its ancestors, with a green
    // child that lies in the frame wherever the element is: the child is drawn exactly when the
    // element's bounds meet the frame. The frame upright and under a perspective looking straight at
    // it, as the stage's projection does.
    Retained<Node> level(Node::create());
    Node* element = Node::create();
    element->setSubtreeBounds(Rect(0, 0, 8, 8));
    level->addChild(element);
    ColorLayer* child = ColorLayer::create(Rgba8(0, 255, 0, 255), 8, 8);
    element->addChild(child);
    const float eye = kFrame * 0.5f / std::tan(degreesToRadians(30.0f));
    const Mat4 perspective = Mat4::perspective(60, 1, 1, eye + 1024) *
                             Mat4::lookAt({kFrame * 0.5f, kFrame * 0.5f, eye}, {kFrame * 0.5f, kFrame * 0.5f, 0}, {0, 1, 0});
    struct Case {
        Vec2 level, element;
        bool drawn;
    };
    const Case cases[] = {
        {{0, 0}, {-50, 10}, false},   // beyond the left edge
        {{0, 0}, {-7, 10}, true},     // a corner of the bounds inside
        {{-100, 0}, {100, 10}, true},  // moved back in by the level
        {{-200, 0}, {100, 10}, false},  // the level moves, the element goes out with it
        {{0, -300}, {20, 10}, false},
        {{0, 0}, {20, 90}, false},    // above
    };
    for (const Mat4& frameProjection : {projection(), perspective}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.level.y) + " / " + std::to_string(c.element.x) + ", " +
                         std::to_string(c.element.y) + (frameProjection == perspective ? " in perspective" : ""));
            level->setPosition(c.level);
            element->setPosition(c.element);
            // The child sits at frame pixels 20..27, 20..27 whatever its element's place.
            child->setPosition(Vec2(20, 20) - c.level - c.element);
            Image frame = drawFrame([&](Renderer& r) { level->visit(&r, Mat4::identity(), 0); }, frameProjection);
            EXPECT_EQ(renderer_.stats().vertices, c.drawn ? 4u : 0u);
            EXPECT_EQ(hex(at(frame, 23, 23)), hex(c.drawn ? GREEN : K));
            // A skipped subtree is not visited: the child keeps its place of an earlier frame.
            EXPECT_EQ(child->drawOrder() > element->drawOrder(), c.drawn);
        }
    }
    // Logic-only visits skip nothing.
    element->setPosition(-50, 10);
    child->setPosition(0, 0);
    level->visit(nullptr, Mat4::identity(), 0);
    EXPECT_EQ(child->visitTransform().transformPoint(Vec2{0, 0}), (Vec2{-50, 10}));
}

TEST_F(ViewCullingTest, CanvasContentsAreCulledAgainstTheCanvasView) {
    // A canvas larger than the frame: what lies beyond the frame but inside the canvas is drawn into it,
    // what lies inside the frame but beyond the canvas is not.
    Retained<RenderCanvas> canvas(RenderCanvas::create(128, 32));
    Retained<Node> beyondFrame(make(1));
    beyondFrame->setPosition(100, 10);
    Retained<Node> beyondCanvas(make(0));
    beyondCanvas->setPosition(10, 40);
    canvas->setAnchorPoint({0, 0});
    canvas->setPosition(-100, 0);  // shows the canvas's x 100..163 in the frame
    Image frame = drawFrame([&](Renderer& r) {
        canvas->beginWithClear({0, 0, 0, 1}, &r);
        beyondFrame->visit(&r, Mat4::identity(), 0);
        beyondCanvas->visit(&r, Mat4::identity(), 0);
        canvas->end();
        canvas->visit(&r, Mat4::identity(), 0);
    });
    // The layer in the canvas and the canvas's own sprite: two quads.
    EXPECT_EQ(renderer_.stats().vertices, 8u);
    Image pixels;
    ASSERT_TRUE(canvas->readPixels(pixels));
    EXPECT_EQ(hex(pixels.rgbaAt(104, 32 - 1 - 14)), hex(RED));
    EXPECT_EQ(hex(at(frame, 4, 14)), hex(RED));
}

}  // namespace
}  // namespace brisk::testing
