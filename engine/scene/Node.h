#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/scene/Ticker.h"

namespace brisk {

class Renderer;  // defined by the rendering layer (engine/render/Renderer.h)
class Action;
class Touch;

// Flags passed down by `visit`: what changed above a node since the last visit.
enum VisitFlags : std::uint32_t {
    kVisitTransformDirty = 1u << 0,    // the transform passed in differs from the last frame's
    kVisitContentSizeDirty = 1u << 1,  // the node's content size changed
    // The subtree is drawn as a stencil mask: what its draws cover counts, not what they look like.
    kVisitStencilMask = 1u << 2,
};

// An element of the scene tree. A node owns (retains) its children, which it keeps sorted by local z
// (equal z values in the order they were added). Geometry is in the parent's space, y upwards, angles
// in degrees clockwise. A node's schedules, actions and input listeners run only while it is part of
// the running scene (`isRunning`) and not paused.
class Node : public Counted {
public:
    static constexpr int kNoTag = -1;

    static Node* create();
    // Second creation phase; subclasses call the base first.
    virtual bool init();
    ~Node() override;

    // ---- Tree -----------------------------------------------------------------------------------
    // Adding a null child, a child that already has a parent or the node itself is refused with a log
    // line. A child added to a running node enters the running state at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZ);
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    // `cleanup` stops the child's actions and schedules (recursively) before it is released.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Changes a child's local z; among equal values it then comes last, as if added again.
    virtual void reorderChild(Node* child, int localZ);
    // The first child with that tag or name, or null.
    Node* childByTag(int tag) const;
    Node* childByName(const std::string& name) const;
    // Children in drawing order (sorted by local z).
    const std::vector<Node*>& children() const;
    std::size_t childCount() const { return children_.size(); }
    Node* parent() const { return parent_; }

    void setLocalZOrder(int z);
    int localZOrder() const { return localZ_; }
    // Drawing order across the whole scene: higher values are drawn later (and asked first for
    // touches); nodes of equal global z keep their tree order.
    virtual void setGlobalZOrder(float z) { globalZ_ = z; }
    float globalZOrder() const { return globalZ_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    // A pointer the node carries for its owner; never dereferenced nor freed by the node.
    void setUserData(void* data) { userData_ = data; }
    void* userData() const { return userData_; }
    // Order in which the node was visited in the last drawn frame (1 = first); 0 = not visited. A node
    // whose drawing was culled (see `drawnBounds`) still takes its place in the order.
    std::uint32_t drawOrder() const { return drawOrder_; }

    // ---- Geometry -------------------------------------------------------------------------------
    // Every position setter ends in the (x, y) one, so overriding that one sees all position changes
    // (a subclass that overrides it adds `using Node::setPosition;` to keep the point form visible).
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    void setPositionX(float x);
    void setPositionY(float y);
    const Vec2& position() const { return position_; }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }

    // 2D rotation, degrees clockwise (sets both rotation skews).
    virtual void setRotation(float degrees);
    float rotation() const { return rotationSkewX_; }
    // Rotation skews: skew Y turns the node's x axis, skew X turns its y axis (equal values make a
    // plain rotation; skew Y 180 mirrors the node left to right).
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float rotationSkewX() const { return rotationSkewX_; }
    float rotationSkewY() const { return rotationSkewY_; }
    // Turns about the x, y and z axes, degrees, each clockwise when looking from the axis' positive end;
    // z is the 2D rotation. Turns about x and y are drawn in perspective by the stage's projection.
    virtual void setRotation3D(const Vec3& degrees);
    Vec3 rotation3D() const { return {rotationX3D_, rotationY3D_, rotationSkewX_}; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (the uniform scale when both are equal).
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }

    // The point of the content (normalised, (0, 0) lower-left, (1, 1) upper-right) that sits at
    // `position` and that the node rotates and scales about.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& anchorPoint() const { return anchor_; }
    Vec2 anchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    // When set, `position` is the lower-left corner of the (unturned) content instead of the anchor.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& size);
    const Size& contentSize() const { return contentSize_; }

    // Invisible nodes and their children are not visited (their listeners still receive touches).
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // ---- Opacity and colour ---------------------------------------------------------------------
    // The displayed values are the node's own ones times its parent's displayed ones when cascading is
    // enabled on the parent (off by default).
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t opacity() const { return opacity_; }
    std::uint8_t displayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Rgb8& color);
    const Rgb8& color() const { return color_; }
    const Rgb8& displayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Called when the parent's displayed values change; subclasses that cache colours override.
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Rgb8& parentColor);

    // ---- Transforms -----------------------------------------------------------------------------
    const Mat4& nodeToParentTransform() const;
    Mat4 parentToNodeTransform() const;
    Mat4 nodeToWorldTransform() const;
    Mat4 worldToNodeTransform() const;
    // World space is the scene's (design points) space.
    Vec2 worldToNodeSpace(const Vec2& worldPoint) const;
    Vec2 nodeToWorldSpace(const Vec2& nodePoint) const;
    // Like the two above with the anchor point as the node's origin.
    Vec2 worldToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 nodeToWorldSpaceAR(const Vec2& nodePoint) const;
    // Where a touch is, in this node's space (and relative to the anchor point).
    Vec2 touchToNodeSpace(const Touch& touch) const;
    Vec2 touchToNodeSpaceAR(const Touch& touch) const;
    // The content rectangle transformed into the parent's space (bounding box of the corners).
    Rect boundingBox() const;

    // ---- Running state --------------------------------------------------------------------------
    // The node (and its subtree) became part of the running scene; subclasses call the base.
    virtual void onEnter();
    // The node leaves the running scene (removed, or its scene replaced); subclasses call the base.
    virtual void onExit();
    // Stops the node's actions and schedules and those of its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    // A paused node keeps its actions, schedules and listeners but none of them runs. The paused state
    // is the node's own: leaving and re-entering the running scene keeps it.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }
    // Running and not paused: its actions, schedules and listeners are live.
    bool isActive() const { return running_ && !paused_; }

    // ---- Drawing --------------------------------------------------------------------------------
    // Visits the subtree: children with local z < 0, then `draw` of the node, then the other children.
    // `renderer` may be null (logic-only runs); transforms and draw order are still updated.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    // Draws the node itself with its world (model-view) transform. The base draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    // The rectangle of node space that `draw` covers. `visit` skips the draw of a node whose rectangle
    // lies wholly outside the view being drawn (the frame, or the render target open at the time); its
    // children are visited all the same. False (the base) for nodes that draw nothing of their own or
    // whose drawing has no such rectangle: they are always drawn.
    virtual bool drawnBounds(Rect& bounds);
    // Declares the rectangle of node space that the drawing of the node and of its whole subtree covers
    // (level elements declare theirs). While one is declared, `visit` skips the whole subtree, children
    // included, when that rectangle lies wholly outside the view being drawn. Nothing is skipped in
    // logic-only visits (no renderer).
    void setSubtreeBounds(const Rect& bounds);
    void clearSubtreeBounds() { subtreeBounds_.reset(); }
    bool subtreeBounds(Rect& bounds) const;
    // The transform the last visit drew the node with (parent transform times node-to-parent). It is
    // kept between frames and worked out again only when the node or the transform it was given
    // changed: the parent's (when given the parent's own visit transform) or a caller's.
    const Mat4& visitTransform() const { return visitTransform_; }
    // Restarts the draw-order count; the stage calls it before visiting a frame.
    static void resetDrawOrderCounter();

    // ---- Schedules ------------------------------------------------------------------------------
    // Per-frame `update`, run every tick in priority order (lower first); scheduling again replaces.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);

    // A keyed step (see Ticker::schedule); re-scheduling a key replaces it.
    void schedule(StepFunction step, const std::string& key, float interval = 0.0f,
                  std::uint32_t times = Ticker::kForever, float delay = 0.0f);
    void scheduleOnce(StepFunction step, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // Member steps of the node's own class, keyed by the member function.
    template <typename T>
    void schedule(void (T::*step)(float), float interval = 0.0f, std::uint32_t times = Ticker::kForever,
                  float delay = 0.0f) {
        T* self = static_cast<T*>(this);
        schedule([self, step](float dt) { (self->*step)(dt); }, Ticker::memberKey(step), interval, times, delay);
    }
    template <typename T>
    void scheduleOnce(void (T::*step)(float), float delay) {
        schedule(step, 0.0f, 1, delay);
    }
    template <typename T>
    void unschedule(void (T::*step)(float)) { unschedule(Ticker::memberKey(step)); }
    template <typename T>
    bool isScheduled(void (T::*step)(float)) const { return isScheduled(Ticker::memberKey(step)); }
    // Every schedule of the node, its update included.
    void unscheduleAll();

    // ---- Actions --------------------------------------------------------------------------------
    // Runs `action` on this node (the runner retains it); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* actionByTag(int tag) const;
    std::size_t runningActionCount() const;

    // Public so that `createInitialised<T>` can construct; prefer the `create` functions.
    Node();

    // A rectangle in scene space by its edges, as the view tests work it out.
    struct SceneBox {
        float minX, minY, maxX, maxY;
    };

protected:
    // Sorts the children by local z if needed (stable: order of adding among equals).
    void sortChildren() const;
    // Marks the cached transform stale.
    void markTransformDirty() { transformDirty_ = true; visitDirty_ = true; }
    // Takes a new value whenever the visit transform is worked out again (0 before the first visit): what
    // a node derives from its visit transform holds while this stays the same.
    std::uint64_t visitSerial() const { return visitSerial_; }
    // A visit of the node alone, for nodes that draw none of their children: transform, culling and
    // `draw` as `visit` does them.
    void visitAlone(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    // Whether the node's drawing, under the last visit transform, lies wholly beyond the renderer's view,
    // so that `visit` leaves out its `draw`. The base tests the drawn bounds; a node that keeps the
    // scene box of its bounds answers through `boundsLieOutsideView` with it.
    virtual bool liesOutsideView(const Renderer& renderer);
    // The scene box of a rectangle of node space under the visit transform. It holds while `serial` is
    // the visit serial; whoever keeps it sets `serial` to 0 when the rectangle changes.
    struct KeptSceneBox {
        SceneBox box{};
        std::uint64_t serial = 0;
    };
    // The view test of a rectangle of node space under the last visit transform, through a kept scene
    // box (worked out again when stale) when given one and the view test can take a box.
    bool boundsLieOutsideView(const Rect& bounds, KeptSceneBox* kept, const Renderer& renderer) const;

private:
    // What the base geometry setters do, inline: `Tween` writes a node whose class keeps those setters
    // through these directly (see `Tween::writesFieldsOnly`), so the two cannot differ.
    friend class Tween;
    void assignPosition(float x, float y) {
        position_ = Vec2{x, y};
        markTransformDirty();
    }
    void assignRotationSkews(float skewX, float skewY) {
        rotationSkewX_ = skewX;
        rotationSkewY_ = skewY;
        markTransformDirty();
    }
    void assignRotation3D(const Vec3& degrees) {
        rotationX3D_ = degrees.x;
        rotationY3D_ = degrees.y;
        rotationSkewX_ = rotationSkewY_ = degrees.z;
        markTransformDirty();
    }
    void assignScale(float scaleX, float scaleY) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
        markTransformDirty();
    }

    void insertChild(Node* child, int localZ);
    // The start of a visit: visibility, the transform, the flags passed on and the subtree test; false
    // when the visit ends there.
    bool beginVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags, std::uint32_t& flags);
    // Takes the node's place in the draw order and draws it unless it lies outside the view.
    void drawSelf(Renderer* renderer, std::uint32_t flags);
    // Brings the visit transform up to date for a visit under `parentTransform`; true when it changed.
    bool updateVisitTransform(const Mat4& parentTransform);
    void workOutVisitTransform(const Mat4& parentTransform, bool fromParent);
    struct SubtreeBounds {
        Rect bounds;
        KeptSceneBox sceneBox;
    };
    void detachChild(Node* child, bool cleanup);
    std::vector<Retained<Node>> retainedChildren() const;
    void applyActiveState();
    void cascadeOpacity();
    void cascadeColor();

    // First, beside the reference count and the virtual table: what the ticker and the action runner
    // touch on every node each tick (the geometry the setters write and the flags they set), so a
    // node's step reaches one or two cache lines rather than four. The flags every setter sets come
    // first, in the base's tail padding, so that a setter's writes span as few bytes as they can.
    mutable bool transformDirty_ = true;
    mutable bool transformFlat_ = true;  // no turn about x or y: the local transform is 2D affine
    bool visitDirty_ = true;
    Vec2 position_;
    float rotationSkewX_ = 0.0f;
    float rotationSkewY_ = 0.0f;
    float rotationX3D_ = 0.0f;
    float rotationY3D_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;

    // Next, what the visit of a node at rest reads: a frame visits thousands of nodes whose memory is
    // cold after the GPU's work, and the cache lines each one costs matter more than the instructions.
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    int localZ_ = 0;
    float globalZ_ = 0.0f;
    std::uint32_t drawOrder_ = 0;
    mutable bool childrenUnsorted_ = false;
    bool visible_ = true;
    bool contentSizeDirty_ = true;
    // Of the visit transform, worked out with it: flat (no w), and keeping the z = 0 plane at z = 0.
    bool visitFlat_ = true;
    bool visitKeepsZeroZ_ = true;
    // Which transform the visit transform was worked out from. Each computation takes a new serial;
    // a child given its parent's visit transform keeps the parent's serial and works its own out again
    // only when that serial moved (so a child visited in a later frame than its parent moved still
    // catches up). Given any other transform, the node keeps a copy of it to compare with.
    std::uint64_t visitSerial_ = 0;
    std::uint64_t parentVisitSerial_ = 0;  // 0: worked out from `givenParentTransform_`
    std::unique_ptr<SubtreeBounds> subtreeBounds_;  // null: none declared

    std::uint64_t orderOfArrival_ = 0;
    int tag_ = kNoTag;
    std::string name_;
    void* userData_ = nullptr;

    Vec2 anchor_;
    Size contentSize_;
    bool ignoreAnchor_ = false;

    std::uint8_t opacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Rgb8 color_;
    Rgb8 displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    mutable Mat4 transform_;
    Mat4 visitTransform_;
    std::unique_ptr<Mat4> givenParentTransform_;

    bool running_ = false;
    bool paused_ = false;
    bool active_ = false;  // what the ticker and the action runner were last told
};

}  // namespace brisk
