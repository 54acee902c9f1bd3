/*
 * Keeps a tree of scene nodes, works out their transforms and displayed colours, and walks the
 * tree once a frame to draw it. Setters store a value and mark cached results stale; the matrices
 * are rebuilt when somebody asks for them or when a visit reaches the node. A visit runs from
 * parent to child, handing down the parent's visit transform and flags, with culling tests
 * deciding what is drawn. Entering, leaving, pausing and resuming meet in one active state, which
 * is passed on to the stage's ticker and action runner. File-wide counters supply sibling order,
 * draw order and the serials that tell whether a cached transform still holds.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionRunner.h"
#include "engine/base/Assert.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace brisk {

namespace {
// Shared by all nodes and only ever counted up, so of two siblings the one added or reordered
// later has the higher number.
std::uint64_t g_arrivalCounter = 0;
std::uint32_t g_drawCounter = 0;
// Incremented before use, so the first serial handed out is 1 and 0 stays free to mean "not worked
// out yet".
std::uint64_t g_visitSerial = 0;

// With z = 0, a point's w is m[3] * x + m[7] * y + m[15], so these three values make w equal 1 all
// over the node's plane. m[11] multiplies z and needs no test.
bool isFlat(const Mat4& transform) {
    const float* t = transform.m;
    return t[3] == 0 && t[7] == 0 && t[15] == 1;
}

// Whether the node's plane (z = 0) stays at z = 0 in the scene.
bool keepsZeroZ(const Mat4& transform) {
    const float* t = transform.m;
    return t[2] == 0 && t[6] == 0 && t[14] == 0;
}
}  // namespace

Node* Node::create() { return createInitialised<Node>(); }

Node::Node() = default;

bool Node::init() { return true; }

// A child retained elsewhere outlives this node, so its parent pointer is cleared before the
// release; otherwise it would dangle. The children get no exit hook here. The ticker, action
// runner and input router are then told to drop what they have filed under this address.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Stage& stage = Stage::shared();
    stage.ticker().unscheduleAllFor(this);
    stage.actionRunner().removeAllActionsFromTarget(this);
    stage.inputRouter().removeListenersFor(this);
}

// ---- Tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child != nullptr ? child->localZ_ : 0); }

// The other overloads end here, so a subclass that overrides this one sees every addition. A child
// must be detached before it can be added elsewhere, because a node has a single parent pointer
// and each parent's list holds its own reference.
void Node::addChild(Node* child, int localZ) {
    if (child == nullptr) {
        BRISK_LOG_ERROR("Node: addChild with a null child refused");
        return;
    }
    if (!BRISK_ASSERT(child != this, "Node: addChild of a node to itself refused")) return;
    if (!BRISK_ASSERT(child->parent_ == nullptr, "Node: addChild of a node that already has a parent refused")) return;
    if (!BRISK_ASSERT(!FrameQueue::shared().isOffFrameThread(), "Node: addChild outside the frame thread refused"))
        return;
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int tag) {
    // Set before the add, so that the child's enter hook already sees the tag. The conditions
    // mirror the add's own checks: a child that still has a parent is refused there and keeps its
    // old tag.
    if (child != nullptr && child->parent_ == nullptr && child != this) child->setTag(tag);
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (child != nullptr && child->parent_ == nullptr && child != this) child->setName(name);
    addChild(child, localZ);
}

// Entering comes last because it may run game code: by then the child is owned, linked, ordered
// and showing its cascaded opacity and colour. The retain is balanced by the release in the
// detaching code or the destructor.
void Node::insertChild(Node* child, int localZ) {
    child->retain();
    child->localZ_ = localZ;
    child->orderOfArrival_ = ++g_arrivalCounter;
    child->parent_ = this;
    child->markTransformDirty();
    children_.push_back(child);
    childrenUnsorted_ = true;
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (running_) child->onEnter();
}

// The search makes sure that only a node's own child is detached; a null or foreign child is
// ignored, so no reference is released that this node does not hold.
void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive through its exit hooks, which may run game code.
    child->retain();
    // The child leaves the running state before its actions and schedules are removed, and its
    // parent pointer still stands during both calls.
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    // The hooks may have rearranged the children; find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // Two references are at stake: the list's, released here, and the temporary one, released
    // below. If a hook has already removed the child, that nested call released the list's
    // reference, so the child is no longer found and only the temporary one goes.
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = childByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Take the whole list first: exit hooks may add or remove children.
    std::vector<Node*> taken;
    // A child that a hook adds lands in the now empty member list and stays. A hook that calls
    // removeFromParent on a child being removed finds it in no list, so nothing is released twice.
    taken.swap(children_);
    for (Node* child : taken) {
        if (running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    // Released only after all the hooks have run, so a hook may still touch a sibling that was
    // handled before it.
    for (Node* child : taken) child->release();
}

void Node::removeFromParent(bool cleanup) {
    if (parent_ != nullptr) parent_->removeChild(this, cleanup);
}

// Only the numbers change here; the list is sorted when next needed. With three children of z 0
// and arrivals 1, 2 and 3, reordering the first to z 0 gives it arrival 4, so it is drawn after
// the other two.
void Node::reorderChild(Node* child, int localZ) {
    if (child == nullptr || child->parent_ != this) return;
    child->localZ_ = localZ;
    child->orderOfArrival_ = ++g_arrivalCounter;
    childrenUnsorted_ = true;
}

// An attached node goes through its parent, whose list must be marked unsorted. A detached node
// just stores the value, which the addChild overload without a z picks up later.
void Node::setLocalZOrder(int z) {
    if (parent_ != nullptr) {
        parent_->reorderChild(this, z);
    } else {
        localZ_ = z;
    }
}

// Searches the list as it stands, without sorting it first. When several children share a tag, the
// match is the first in that current order.
Node* Node::childByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

// This is the live list, not a copy: adding or removing children while iterating over it
// invalidates the iteration. Loops that call hooks use the retained copy instead.
const std::vector<Node*>& Node::children() const {
    sortChildren();
    return children_;
}

std::vector<Retained<Node>> Node::retainedChildren() const {
    sortChildren();
    std::vector<Retained<Node>> copy;
    copy.reserve(children_.size());
    for (Node* child : children_) copy.emplace_back(child);
    return copy;
}

void Node::sortChildren() const {
    if (!childrenUnsorted_) return;
    // std::sort does not keep the order of equal elements by itself; the arrival numbers, which
    // differ between siblings, settle each tie. For (z, arrival) pairs (1, 5), (0, 7) and (0, 6)
    // the result is (0, 6), (0, 7), (1, 5).
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenUnsorted_ = false;
}

// ---- Geometry -----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) { assignPosition(x, y); }

void Node::setPositionX(float x) { setPosition(x, position_.y); }

void Node::setPositionY(float y) { setPosition(position_.x, y); }

void Node::setRotation(float degrees) { assignRotationSkews(degrees, degrees); }

void Node::setRotationSkewX(float degrees) { assignRotationSkews(degrees, rotationSkewY_); }

void Node::setRotationSkewY(float degrees) { assignRotationSkews(rotationSkewX_, degrees); }

void Node::setRotation3D(const Vec3& degrees) { assignRotation3D(degrees); }

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) { assignScale(scaleX, scaleY); }

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }

void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    // An unchanged size leaves the cached transforms valid and raises no size flag for the next
    // visit. A changed size does affect the transform, since the anchor in points is a fraction of
    // the size.
    if (size == contentSize_) return;
    contentSize_ = size;
    contentSizeDirty_ = true;
    markTransformDirty();
}

// ---- Opacity and colour -------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    // 255 is the neutral factor, used for a root or under a parent that does not cascade.
    std::uint8_t parentOpacity = 255;
    if (parent_ != nullptr && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

// The product is computed as int, so 255 * 255 does not overflow before the division. The result
// is rounded down: 128 under a parent at 128 gives 16384 / 255, which is 64. The walk stops at the
// first node that does not cascade.
void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<std::uint8_t>(opacity_ * parentOpacity / 255);
    if (cascadeOpacity_) cascadeOpacity();
}

void Node::cascadeOpacity() {
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Rgb8& color) {
    color_ = color;
    Rgb8 parentColor = Rgb8::white();
    if (parent_ != nullptr && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Rgb8& parentColor) {
    displayedColor_ = Rgb8{static_cast<std::uint8_t>(color_.r * parentColor.r / 255),
                           static_cast<std::uint8_t>(color_.g * parentColor.g / 255),
                           static_cast<std::uint8_t>(color_.b * parentColor.b / 255)};
    if (cascadeColor_) cascadeColor();
}

void Node::cascadeColor() {
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Switching off passes the neutral 255, which returns the children to their own opacity
    // instead of leaving the last cascaded value on them.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Rgb8::white());
}

// ---- Transforms ---------------------------------------------------------------------------------

const Mat4& Node::nodeToParentTransform() const {
    // Applied to a point from right to left: the anchor moves to the origin, then scale and skew,
    // the turns about y and x, and the move to the position. With size 100 x 40, anchor (0.5,
    // 0.5), scale 2 and position (200, 100), the lower-left corner goes from (-50, -20) to (-100,
    // -40) and ends at (100, 60).
    if (!transformDirty_) return transform_;
    Vec2 anchor = anchorPointInPoints();
    float x = position_.x;
    float y = position_.y;
    if (ignoreAnchor_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Clockwise angles: skew Y turns the x axis, skew X turns the y axis.
    float turnOfX = -degreesToRadians(rotationSkewY_);
    float turnOfY = -degreesToRadians(rotationSkewX_);
    Mat4 local;
    // The columns are the images of the node's axes. At 90 degrees and scale 1 both angles are
    // -pi/2, so the x axis maps to (0, -1) and the y axis to (1, 0), a clockwise turn with y
    // upwards.
    local.m[0] = std::cos(turnOfX) * scaleX_;
    local.m[1] = std::sin(turnOfX) * scaleX_;
    local.m[4] = -std::sin(turnOfY) * scaleY_;
    local.m[5] = std::cos(turnOfY) * scaleY_;
    Mat4 result = Mat4::translation(x, y);
    // Refreshed together with the matrix, because the visit picks its cheaper product by this
    // flag.
    transformFlat_ = rotationX3D_ == 0.0f && rotationY3D_ == 0.0f;
    if (!transformFlat_) {
        result = result * Mat4::rotationX(-degreesToRadians(rotationX3D_)) *
                 Mat4::rotationY(-degreesToRadians(rotationY3D_));
    }
    result = result * local;
    if (anchor.x != 0.0f || anchor.y != 0.0f) result = result * Mat4::translation(-anchor.x, -anchor.y);
    transform_ = result;
    transformDirty_ = false;
    return transform_;
}

Mat4 Node::parentToNodeTransform() const { return nodeToParentTransform().inverted(); }

// Climbs the parent chain, multiplying each ancestor on the left, the root's own transform
// included. It uses current values rather than those of the last visit, at the cost of one product
// per ancestor on each call.
Mat4 Node::nodeToWorldTransform() const {
    Mat4 result = nodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) result = p->nodeToParentTransform() * result;
    return result;
}

Mat4 Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::worldToNodeSpace(const Vec2& worldPoint) const { return worldToNodeTransform().transformPoint(worldPoint); }

Vec2 Node::nodeToWorldSpace(const Vec2& nodePoint) const { return nodeToWorldTransform().transformPoint(nodePoint); }

// The anchor is subtracted after the conversion, and the reverse function adds it before
// converting. For a 100 x 40 node anchored at its centre, the lower-left corner reads (-50, -20).
Vec2 Node::worldToNodeSpaceAR(const Vec2& worldPoint) const {
    return worldToNodeSpace(worldPoint) - anchorPointInPoints();
}

Vec2 Node::nodeToWorldSpaceAR(const Vec2& nodePoint) const {
    return nodeToWorldSpace(nodePoint + anchorPointInPoints());
}

Vec2 Node::touchToNodeSpace(const Touch& touch) const { return worldToNodeSpace(touch.location()); }

Vec2 Node::touchToNodeSpaceAR(const Touch& touch) const { return worldToNodeSpaceAR(touch.location()); }

Rect Node::boundingBox() const {
    return nodeToParentTransform().transformRect(Rect{0.0f, 0.0f, contentSize_.width, contentSize_.height});
}

// ---- Running state ------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added by an enter hook is entered by the
    // insertion itself. The loop's test then skips children already running and those a hook has
    // moved away.
    running_ = true;
    applyActiveState();
    // A retained copy: enter hooks may change the children.
    for (const Retained<Node>& child : retainedChildren()) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

// Cleared first, so a child added by an exit hook is not entered. Children that a hook has already
// detached or stopped are skipped.
void Node::onExit() {
    running_ = false;
    applyActiveState();
    for (const Retained<Node>& child : retainedChildren()) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    for (const Retained<Node>& child : retainedChildren()) child->cleanup();
}

// Affects this node alone; its children keep their own active state.
void Node::pause() {
    paused_ = true;
    applyActiveState();
}

void Node::resume() {
    paused_ = false;
    applyActiveState();
}

void Node::applyActiveState() {
    bool active = isActive();
    // Only changes are passed on. A running node that is paused tells the stage once; if it then
    // leaves the scene it is still inactive and nothing more is sent, and a later re-entry leaves
    // it inactive until it is resumed.
    if (active == active_) return;
    active_ = active;
    Stage& stage = Stage::shared();
    if (active) {
        stage.ticker().resumeTarget(this);
        stage.actionRunner().resumeTarget(this);
    } else {
        stage.ticker().pauseTarget(this);
        stage.actionRunner().pauseTarget(this);
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

void Node::resetDrawOrderCounter() { g_drawCounter = 0; }

// The steps of a visit, ahead of the visits they are inlined into: a frame runs them for every node.
inline bool Node::updateVisitTransform(const Mat4& parentTransform) {
    // Given its parent's own visit transform, the node compares serials; given any other (a root, an
    // off-screen pass drawing a subtree under a transform of its own), it compares the transform.
    const bool fromParent = parent_ != nullptr && &parentTransform == &parent_->visitTransform_;
    // The parent case is recognised by address, so a caller passing a copy of the parent's matrix
    // takes the comparing path. A zero parent serial after a first computation means the given
    // matrix has been stored, so the dereference is valid. A switch between the two cases fails
    // the test and causes a rebuild.
    if (!visitDirty_ && visitSerial_ != 0) {
        const bool same = fromParent ? parentVisitSerial_ == parent_->visitSerial_
                                     : parentVisitSerial_ == 0 && *givenParentTransform_ == parentTransform;
        if (same) return false;
    }
    workOutVisitTransform(parentTransform, fromParent);
    return true;
}

inline bool Node::beginVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags,
                             std::uint32_t& flags) {
    // Returns before any state is touched, so whatever is stale on a hidden node stays marked
    // until it is visible again.
    if (!visible_) return false;
    // The transform and stencil bits are inherited. The size bit is masked out because it concerns
    // only the node whose size changed.
    flags = parentFlags & (kVisitTransformDirty | kVisitStencilMask);
    if (updateVisitTransform(parentTransform)) flags |= kVisitTransformDirty;
    if (contentSizeDirty_) flags |= kVisitContentSizeDirty;
    contentSizeDirty_ = false;
    if (renderer != nullptr && subtreeBounds_ != nullptr &&
        boundsLieOutsideView(subtreeBounds_->bounds, &subtreeBounds_->sceneBox, *renderer)) {
        // The skipped subtree takes a single place in the draw order, its root's. The transforms
        // below it are not updated now; once it is back in view, the children notice the parent's
        // newer serial and catch up.
        drawOrder_ = ++g_drawCounter;
        return false;
    }
    return true;
}

inline void Node::drawSelf(Renderer* renderer, std::uint32_t flags) {
    // Counted before the view test, so culling does not shift the order. With no renderer the draw
    // is still called, and overrides must cope with null.
    drawOrder_ = ++g_drawCounter;
    if (renderer == nullptr || !liesOutsideView(*renderer)) draw(renderer, visitTransform_, flags);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    std::uint32_t flags = 0;
    if (!beginVisit(renderer, parentTransform, parentFlags, flags)) return;
    // The first loop stops at the first child whose z is not negative, so it relies on sorted
    // order. Children with z -1, 0 and 2 give: the -1 child, this node, then 0 and 2, the index
    // carrying on between the loops.
    sortChildren();
    // Indexing (not iterators) keeps the walk in bounds if a visit override changes the children.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, visitTransform_, flags);
    drawSelf(renderer, flags);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, visitTransform_, flags);
}

void Node::visitAlone(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    std::uint32_t flags = 0;
    if (beginVisit(renderer, parentTransform, parentFlags, flags)) drawSelf(renderer, flags);
}

void Node::workOutVisitTransform(const Mat4& parentTransform, bool fromParent) {
    // Must come before the flat flag is read, since this call is what refreshes it.
    const Mat4& local = nodeToParentTransform();
    visitTransform_ = transformFlat_ ? parentTransform.timesAffine2D(local) : parentTransform * local;
    visitDirty_ = false;
    visitFlat_ = isFlat(visitTransform_);
    visitKeepsZeroZ_ = keepsZeroZ(visitTransform_);
    // The new number is what tells the children, and any scene box kept from the old transform,
    // that their results are out of date.
    visitSerial_ = ++g_visitSerial;
    if (fromParent) {
        parentVisitSerial_ = parent_->visitSerial_;
    } else {
        // Zero marks the transform as caller-supplied. The matrix is kept by value because the
        // caller's may be gone or altered by the next visit; the allocation is made once and
        // reused.
        parentVisitSerial_ = 0;
        if (givenParentTransform_ == nullptr) givenParentTransform_ = std::make_unique<Mat4>();
        *givenParentTransform_ = parentTransform;
    }
}

void Node::draw(Renderer*, const Mat4&, std::uint32_t) {}

bool Node::drawnBounds(Rect&) { return false; }

void Node::setSubtreeBounds(const Rect& bounds) {
    if (subtreeBounds_ == nullptr) subtreeBounds_ = std::make_unique<SubtreeBounds>();
    subtreeBounds_->bounds = bounds;
    // Marks the kept scene box stale. A node at rest keeps its visit serial, so without this the
    // view test would go on using the box of the old rectangle.
    subtreeBounds_->sceneBox.serial = 0;
}

bool Node::subtreeBounds(Rect& bounds) const {
    if (subtreeBounds_ != nullptr) bounds = subtreeBounds_->bounds;
    return subtreeBounds_ != nullptr;
}

namespace {

// The scene box around the four corners of `bounds` under a flat transform.
Node::SceneBox sceneBoxOf(const Rect& bounds, const float* t) {
    // Transforms the centre and adds up absolute half extents instead of mapping four corners. For
    // 0..100 by 0..40 at scale 2, moved by (10, 20), the centre is (110, 60) and the extents are
    // 100 and 40, giving 10..210 by 20..100. There is no divide by w, so it holds for flat
    // transforms only.
    const float cx = (bounds.minX() + bounds.maxX()) * 0.5f, cy = (bounds.minY() + bounds.maxY()) * 0.5f;
    const float hx = (bounds.maxX() - bounds.minX()) * 0.5f, hy = (bounds.maxY() - bounds.minY()) * 0.5f;
    const float x = t[0] * cx + t[4] * cy + t[12], y = t[1] * cx + t[5] * cy + t[13];
    const float ex = std::fabs(t[0]) * hx + std::fabs(t[4]) * hy, ey = std::fabs(t[1]) * hx + std::fabs(t[5]) * hy;
    return {x - ex, y - ey, x + ex, y + ey};
}

bool beyond(const Node::SceneBox& box, const Rect& visible) {
    return box.maxX < visible.minX() || box.minX > visible.maxX() || box.maxY < visible.minY() ||
           box.minY > visible.maxY();
}

// In clip space the view is -w <= x, y <= w. The rectangle is outside when all four corners lie beyond
// one and the same of those planes; tested before the divide by w, so that it also holds for corners
// behind the eye when a node is turned in perspective.
bool liesOutsideClip(const Rect& bounds, const Mat4& transform, const Renderer& renderer) {
    const Mat4 toClip = renderer.queueProjection() * transform;
    const float* m = toClip.m;
    const Vec2 corners[4] = {{bounds.minX(), bounds.minY()},
                             {bounds.maxX(), bounds.minY()},
                             {bounds.minX(), bounds.maxY()},
                             {bounds.maxX(), bounds.maxY()}};
    unsigned beyondAll = 0xFu;  // one bit per plane: left, right, bottom, top
    for (const Vec2& p : corners) {
        const float x = m[0] * p.x + m[4] * p.y + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[15];
        const unsigned beyond = (x < -w ? 1u : 0u) | (x > w ? 2u : 0u) | (y < -w ? 4u : 0u) | (y > w ? 8u : 0u);
        // Keeps just the planes that every corner so far lies beyond. A rectangle wider than the
        // view may have corners with masks 1 and 2; their AND is 0, so it counts as visible
        // although no corner is inside.
        beyondAll &= beyond;
        if (beyondAll == 0) return false;
    }
    return true;
}

}  // namespace

// A node that reports no drawn rectangle is never culled here.
bool Node::liesOutsideView(const Renderer& renderer) {
    Rect bounds;
    return drawnBounds(bounds) && boundsLieOutsideView(bounds, nullptr, renderer);
}

bool Node::boundsLieOutsideView(const Rect& bounds, KeptSceneBox* kept, const Renderer& renderer) const {
    Rect visible;
    if (visitFlat_ && renderer.queueVisibleRect(visible, visitKeepsZeroZ_)) {
        // A flat transform under an unturned orthographic view (the usual case): the scene rectangle
        // around the four corners against the visible one, with no matrix product. The same question
        // as the clip-space test (all corners beyond one side of the view); the visible rectangle has
        // a hair's margin so that rounding never culls what merely touches an edge.
        if (kept == nullptr) return beyond(sceneBoxOf(bounds, visitTransform_.m), visible);
        // While the node rests, the box is reused and only the comparison with the visible
        // rectangle is repeated, so a moving view is still answered correctly.
        if (kept->serial == 0 || kept->serial != visitSerial_) {
            kept->box = sceneBoxOf(bounds, visitTransform_.m);
            kept->serial = visitSerial_;
        }
        return beyond(kept->box, visible);
    }
    return liesOutsideClip(bounds, visitTransform_, renderer);
}

// ---- Schedules ----------------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    // The last argument starts the schedule paused on an inactive node. It begins to run when the
    // node becomes active and the ticker is told to resume it, so scheduling before the node
    // enters a scene works.
    Stage::shared().ticker().scheduleUpdate(this, priority, !isActive());
}

void Node::unscheduleUpdate() { Stage::shared().ticker().unscheduleUpdate(this); }

bool Node::isUpdateScheduled() const { return Stage::shared().ticker().isUpdateScheduled(const_cast<Node*>(this)); }

void Node::update(float) {}

void Node::schedule(StepFunction step, const std::string& key, float interval, std::uint32_t times, float delay) {
    Stage::shared().ticker().schedule(std::move(step), this, key, interval, times, delay, !isActive());
}

void Node::scheduleOnce(StepFunction step, float delay, const std::string& key) {
    Stage::shared().ticker().scheduleOnce(std::move(step), this, key, delay, !isActive());
}

void Node::unschedule(const std::string& key) { Stage::shared().ticker().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Stage::shared().ticker().isScheduled(const_cast<Node*>(this), key);
}

void Node::unscheduleAll() { Stage::shared().ticker().unscheduleAllFor(this); }

// ---- Actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        BRISK_LOG_ERROR("Node: runAction with a null action refused");
        return nullptr;
    }
    Stage::shared().actionRunner().addAction(action, this, !isActive());
    return action;
}

void Node::stopAction(Action* action) {
    // An action whose target is another node is left alone, so a node can stop only its own.
    if (action != nullptr && action->target() == this) Stage::shared().actionRunner().removeAction(action);
}

void Node::stopAllActions() { Stage::shared().actionRunner().removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { Stage::shared().actionRunner().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { Stage::shared().actionRunner().removeAllActionsByTag(tag, this); }

Action* Node::actionByTag(int tag) const { return Stage::shared().actionRunner().actionByTag(tag, this); }

std::size_t Node::runningActionCount() const { return Stage::shared().actionRunner().runningActionCount(this); }

}  // namespace brisk
