/*
 * Exercises the node tree: sibling order, refused operations, enter and exit hooks, transforms,
 * cascading colour, visits and ownership. Nodes from create() belong to the drain pool until a
 * parent or an explicit retain holds them, so a test can use them freely as long as nothing
 * drains. Apart from the enter and exit test, the trees stand outside a running scene. Visits are
 * made with a null renderer, which still computes transforms and draw order, so the results can be
 * read from the nodes afterwards.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

class NodeTest : public StageFixture {};

// Lists the tags in the order children() holds the nodes, so an expected list reads directly as
// the sibling order.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->children()) tags.push_back(child->tag());
    return tags;
}

TEST_F(NodeTest, ChildrenSortByLocalZKeepingOrderOfAddingAmongEquals) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 1, 1);
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), -1, 3);
    parent->addChild(Node::create(), 0, 4);
    // The arguments after the child are its z and its tag: z -1 is tag 3, the two at z 0 follow as
    // 2 and 4 in order of adding, and z 1 is tag 1.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 2, 4, 1}));
    // Reordering to an equal z puts the child after the others of that z.
    parent->reorderChild(parent->childByTag(2), 0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 4, 2, 1}));
    // A new z set on the child itself moves it among its siblings too: -5 goes before tag 3 at -1,
    // and the others keep their order.
    parent->childByTag(1)->setLocalZOrder(-5);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 3, 4, 2}));
}

TEST_F(NodeTest, TreeOperationsRefuseBadInputAndFindChildren) {
    // Both captures must be in place before the calls below: the null child is reported through
    // the log, the second parent and the node added to itself through assertions.
    LogCapture capture;
    AssertCapture misuse;
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = Node::create();
    parent->addChild(nullptr);
    parent->addChild(child, 0, std::string("kid"));
    other->addChild(child, 0, 7);
    parent->addChild(parent);
    EXPECT_TRUE(capture.contains("null child"));
    EXPECT_TRUE(misuse.contains("already has a parent"));
    EXPECT_TRUE(misuse.contains("to itself"));
    // A refused add changes nothing on either side: the child does not take the tag 7, and the
    // other parent stays empty.
    EXPECT_NE(child->tag(), 7);
    EXPECT_EQ(parent->childCount(), 1u);
    EXPECT_EQ(other->childCount(), 0u);
    EXPECT_EQ(parent->childByName("kid"), child);
    EXPECT_EQ(child->parent(), parent);
    parent->removeChildByName("kid");
    // The child can still be read after its removal because the pool holds its reference from
    // create().
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(parent->childByName("kid"), nullptr);
}

// A node that counts its hooks and routes every position change through one place.
class HookNode : public Node {
public:
    int enters = 0, exits = 0, positionCalls = 0;
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    using Node::setPosition;
    // Declaring this override hides Node's other setPosition overloads, so without the using
    // declaration above, setPosition(Vec2) would not compile on a HookNode.
    void setPosition(float x, float y) override {
        ++positionCalls;
        Node::setPosition(x, y);
    }
};

TEST_F(NodeTest, EveryPositionSetterGoesThroughTheVirtualXYSetter) {
    auto* node = createInitialised<HookNode>();
    node->setPosition(Vec2{1.0f, 2.0f});
    node->setPositionX(5.0f);
    node->setPositionY(6.0f);
    // Called through the base type: Node's own Vec2 overload has to reach the override by virtual
    // dispatch.
    static_cast<Node*>(node)->setPosition(Vec2{7.0f, 8.0f});
    // Four setters, one call each. A setter that stored the position directly would leave the
    // count short, and one that went through the override twice would raise it.
    EXPECT_EQ(node->positionCalls, 4);
    EXPECT_EQ(node->position(), (Vec2{7.0f, 8.0f}));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Scene* scene = runNewScene();
    auto* parent = createInitialised<HookNode>();
    auto* child = createInitialised<HookNode>();
    parent->addChild(child);
    // The parent is not running yet, so adding a child to it does not enter the child.
    EXPECT_EQ(child->enters, 0);
    // Adding the parent to the running scene enters its whole subtree, and removing it below takes
    // the subtree out again, one hook call per node.
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->enters, 1);
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->exits, 1);
    EXPECT_EQ(parent->exits, 1);
}

// One row of the transform table. The point is scaled and turned (clockwise, in degrees) about the
// anchor, a fraction of the size, and the anchor then lands on the position. With ignoreAnchor the
// lower-left corner lands there instead.
struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float rotation;
    Vec2 scale;
    bool ignoreAnchor;
    Vec2 local;     // a point in node space
    Vec2 expected;  // where it lands in the parent
};

class NodeTransformTest : public NodeTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTransformTest, NodePointMapsIntoParentAndBack) {
    const TransformCase& c = GetParam();
    // The parent is left untransformed, so world space here is the same as the parent's space.
    Node* parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    node->setContentSize(c.size);
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setRotation(c.rotation);
    node->setScale(c.scale.x, c.scale.y);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    Vec2 mapped = node->nodeToWorldSpace(c.local);
    EXPECT_TRUE(mapped.nearlyEquals(c.expected, 1e-3f)) << c.name << ": " << mapped.x << ", " << mapped.y;
    EXPECT_TRUE(node->worldToNodeSpace(mapped).nearlyEquals(c.local, 1e-3f)) << c.name;
}

// Centre anchor: half of 100 x 50 is (50, 25), so the corner lands at (10 - 50, 20 - 25) = (-40,
// -5). Turn about anchor: (20, 10) is 10 right of the centre (10, 10), and a quarter turn
// clockwise puts it 10 below (50, 50), at (50, 40). Scale about anchor: (10, 10) is (5, 5) from
// the centre, doubled to (10, 10) and added to (100, 100).
INSTANTIATE_TEST_SUITE_P(
    Table, NodeTransformTest,
    ::testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {100, 50}, 0, {1, 1}, false, {5, 5}, {15, 25}},
        TransformCase{"centre anchor", {10, 20}, {0.5f, 0.5f}, {100, 50}, 0, {1, 1}, false, {0, 0}, {-40, -5}},
        TransformCase{"ignored anchor", {10, 20}, {0.5f, 0.5f}, {100, 50}, 0, {1, 1}, true, {0, 0}, {10, 20}},
        TransformCase{"clockwise 90", {0, 0}, {0, 0}, {100, 50}, 90, {1, 1}, false, {10, 0}, {0, -10}},
        TransformCase{"turn about anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 90, {1, 1}, false, {20, 10}, {50, 40}},
        TransformCase{"scale", {0, 0}, {0, 0}, {10, 10}, 0, {2, 3}, false, {1, 1}, {2, 3}},
        TransformCase{"scale about anchor", {100, 100}, {0.5f, 0.5f}, {10, 10}, 0, {2, 2}, false, {10, 10}, {110, 110}}),
    [](const ::testing::TestParamInfo<TransformCase>& param) {
        std::string name = param.param.name;
        // Test names in GoogleTest may hold letters, digits and underscores, so "scale about
        // anchor" becomes scale_about_anchor. The names must also stay unique within the table.
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(NodeTest, WorldTransformComposesTheParentChain) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPosition(100, 0);
    middle->setScale(2.0f);
    middle->setRotation(90);  // clockwise: +x goes to -y
    leaf->setPosition(10, 0);
    // The leaf's (10, 0) is doubled to (20, 0), turned to (0, -20) and moved by the root to (100,
    // -20).
    EXPECT_TRUE(leaf->nodeToWorldSpace(Vec2{0, 0}).nearlyEquals(Vec2{100, -20}, 1e-3f));
    // The way back: (0, -22) from the root is turned to (22, 0), halved to (11, 0), and the leaf's
    // own 10 is taken off.
    EXPECT_TRUE(leaf->worldToNodeSpace(Vec2{100, -22}).nearlyEquals(Vec2{1, 0}, 1e-3f));
    // Anchor-relative conversions use the anchor as origin.
    leaf->setContentSize(Size{4, 4});
    leaf->setAnchorPoint(Vec2{0.5f, 0.5f});
    // The anchor, now the point (2, 2), sits on the leaf's position, so its world place is the
    // same as before the size was set.
    EXPECT_TRUE(leaf->nodeToWorldSpaceAR(Vec2{0, 0}).nearlyEquals(Vec2{100, -20}, 1e-3f));
}

TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInParentSpace) {
    Node* node = Node::create();
    node->setContentSize(Size{100, 50});
    node->setAnchorPoint(Vec2{0.5f, 0.5f});
    node->setPosition(200, 300);
    node->setRotation(90);
    Rect box = node->boundingBox();
    // A quarter turn swaps the sides to 50 x 100 about the centre (200, 300), which puts the
    // lower-left corner at (200 - 25, 300 - 50).
    EXPECT_NEAR(box.minX(), 175.0f, 1e-3f);
    EXPECT_NEAR(box.minY(), 250.0f, 1e-3f);
    EXPECT_NEAR(box.size.width, 50.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 100.0f, 1e-3f);
}

TEST_F(NodeTest, TurnAboutTheVerticalAxisNarrowsAndRotationSkewMirrors) {
    Node* node = Node::create();
    node->setContentSize(Size{100, 100});
    node->setRotation3D(Vec3{0, 90, 0});
    // Seen from the front, the right edge folds onto the axis.
    Vec2 right = node->nodeToWorldSpace(Vec2{100, 50});
    EXPECT_NEAR(right.x, 0.0f, 1e-3f);
    EXPECT_NEAR(right.y, 50.0f, 1e-3f);
    // The Vec2 conversion above drops the depth, so the full transform is read here: the 100
    // points of width now point towards the viewer.
    EXPECT_NEAR(node->nodeToWorldTransform().transformPoint(Vec3{100, 50, 0}).z, 100.0f, 1e-3f);

    Node* mirrored = Node::create();
    mirrored->setRotationSkewY(180);
    // A skew of 180 degrees about Y alone flips the x axis and leaves y as it is; a plain half
    // turn would give (-10, -5).
    EXPECT_TRUE(mirrored->nodeToWorldSpace(Vec2{10, 5}).nearlyEquals(Vec2{-10, 5}, 1e-3f));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    // The parent's own flag decides whether its value reaches the child, and it is off by default.
    EXPECT_EQ(child->displayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->displayedOpacity(), 128);
    EXPECT_EQ(grandchild->displayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // The factors multiply at each level: 128 * 128 / 255 is about 64.
    EXPECT_EQ(grandchild->displayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Rgb8{255, 0, 128});
    child->setColor(Rgb8{128, 255, 255});
    // Channel by channel: 128 * 255 / 255, 255 * 0 / 255 and 255 * 128 / 255. The child's own
    // colour() is left unchanged by the cascade.
    EXPECT_EQ(child->displayedColor(), (Rgb8{128, 0, 128}));
    EXPECT_EQ(child->color(), (Rgb8{128, 255, 255}));
}

// Records the order in which nodes are drawn.
class DrawProbe : public Node {
public:
    // Must be set before the first visit, since draw writes through it unchecked.
    std::vector<int>* order = nullptr;
    void draw(Renderer*, const Mat4&, std::uint32_t) override { order->push_back(tag()); }
};

TEST_F(NodeTest, VisitDrawsNegativeZChildrenThenSelfThenTheRest) {
    std::vector<int> order;
    auto make = [&](int tag) {
        auto* probe = createInitialised<DrawProbe>();
        probe->order = &order;
        probe->setTag(tag);
        return probe;
    };
    DrawProbe* root = make(0);
    root->addChild(make(1), 1);
    root->addChild(make(-1), -1);
    DrawProbe* hidden = make(5);
    hidden->setVisible(false);
    root->addChild(hidden, 2);
    root->childByTag(1)->addChild(make(2), -3);
    root->visit(nullptr, Mat4{}, 0);
    // The rule applies afresh at each level: z -3 puts tag 2 before its parent, tag 1, but not
    // before the root. The hidden tag 5 is skipped.
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 2, 1}));
    EXPECT_EQ(root->childByTag(-1)->drawOrder() < root->drawOrder(), true);
}

TEST_F(NodeTest, VisitPassesTheWorldTransformDown) {
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    root->setPosition(10, 20);
    child->setPosition(1, 2);
    root->visit(nullptr, Mat4::translation(100, 0), 0);
    Vec2 origin = child->visitTransform().transformPoint(Vec2{0, 0});
    EXPECT_EQ(origin, (Vec2{111, 22}));
    // Visited under another transform (an off-screen pass) without any dirty flag.
    root->visit(nullptr, Mat4::translation(0, 50), 0);
    // The flags passed are 0 and no node moved, so the visit has to notice the different transform
    // by itself: 10 + 1 and 50 + 20 + 2.
    EXPECT_EQ(child->visitTransform().transformPoint(Vec2{0, 0}), (Vec2{11, 72}));
    root->setPosition(0, 0);
    root->visit(nullptr, Mat4{}, 0);
    EXPECT_EQ(child->visitTransform().transformPoint(Vec2{0, 0}), (Vec2{1, 2}));
}

TEST_F(NodeTest, KeptVisitTransformsFollowEveryChangeAbove) {
    // A root under a caller's transform, a parent and a child: each change anywhere above the child
    // shows in the child's visit transform at the next visit that reaches it, whatever was visited in
    // between.
    Retained<Node> root(Node::create());
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(10, 20);
    child->setPosition(1, 2);
    auto childOrigin = [&] { return child->visitTransform().transformPoint(Vec2{0, 0}); };
    Mat4 given = Mat4::translation(100, 0);
    root->visit(nullptr, given, 0);
    EXPECT_EQ(childOrigin(), (Vec2{111, 22}));

    parent->setPosition(30, 40);  // the parent moves
    root->visit(nullptr, given, 0);
    EXPECT_EQ(childOrigin(), (Vec2{131, 42}));
    // Element 13 is the y translation of the column-major matrix, so the child's y goes from 42 to
    // 47.
    given.m[13] = 5;  // the caller's transform changes, flags or not
    root->visit(nullptr, given, 0);
    EXPECT_EQ(childOrigin(), (Vec2{131, 47}));

    // The child is hidden while its parent moves twice; shown again, it catches up.
    child->setVisible(false);
    // Two moves with a visit after each: a change signalled for just one visit would be lost on
    // the hidden child. Once shown, it stands at 100 + 60 + 1.
    parent->setPosition(50, 40);
    root->visit(nullptr, given, 0);
    parent->setPosition(60, 40);
    root->visit(nullptr, given, 0);
    child->setVisible(true);
    root->visit(nullptr, given, 0);
    EXPECT_EQ(childOrigin(), (Vec2{161, 47}));

    // An off-screen pass visits the parent under a transform of its own; the next frame's visit from
    // the root puts it back.
    parent->visit(nullptr, Mat4::identity(), 0);
    EXPECT_EQ(childOrigin(), (Vec2{61, 42}));
    // Nothing has moved since the root's last visit, yet the child must not keep the (61, 42) of
    // the off-screen pass.
    root->visit(nullptr, given, 0);
    EXPECT_EQ(childOrigin(), (Vec2{161, 47}));

    // Moved to another parent.
    Node* other = Node::create();
    other->setPosition(-100, 0);
    root->addChild(other);
    // Carries the child over the moment between its two parents, when the tree holds no reference
    // to it.
    child->retain();
    parent->removeChild(child, false);
    other->addChild(child);
    child->release();
    root->visit(nullptr, given, 0);
    EXPECT_EQ(childOrigin(), (Vec2{1, 7}));

    // Under a parent turned about y (perspective pages), the child's transform is the full product.
    other->setRotation3D({0, 35, 10});
    child->setScale(2, 0.5f);
    root->visit(nullptr, given, 0);
    // The product runs from the outermost transform to the innermost. It is checked with a flat
    // child first, then with one turned out of the plane itself.
    EXPECT_EQ(child->visitTransform(), given * other->nodeToParentTransform() * child->nodeToParentTransform());
    child->setRotation3D({20, 0, 0});
    root->visit(nullptr, given, 0);
    EXPECT_EQ(child->visitTransform(), given * other->nodeToParentTransform() * child->nodeToParentTransform());
}

TEST_F(NodeTest, DestroyingAParentReleasesItsChildren) {
    // Read before either node exists, so a leak of the parent or the child shows as a difference
    // at the end.
    std::int64_t before = Counted::liveObjects();
    {
        // Made with new, the parent is not in the pool: the test owns its one reference and gives
        // it up with release().
        Node* parent = new Node();
        Node* child = Node::create();
        parent->addChild(child);
        drain();
        // The drain took the pool's reference, so the one left is the parent's, and releasing the
        // parent destroys both.
        EXPECT_EQ(child->referenceCount(), 1u);
        parent->release();
    }
    EXPECT_EQ(Counted::liveObjects(), before);
}

}  // namespace
}  // namespace brisk
