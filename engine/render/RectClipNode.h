#pragma once

#include "engine/math/Rect.h"
#include "engine/scene/Node.h"

namespace brisk {

// Shows its children only inside a rectangle of its own space (a scissor test, so only the rectangle's
// bounding box on screen counts when the node is turned). Clips nest by intersection.
class RectClipNode : public Node {
public:
    static RectClipNode* create(const Rect& clip);
    bool init() override;
    bool init(const Rect& clip);

    void setClipRect(const Rect& clip) { clip_ = clip; }
    const Rect& clipRect() const { return clip_; }
    // When off, the node draws like a plain node.
    void setClippingEnabled(bool enabled) { enabled_ = enabled; }
    bool isClippingEnabled() const { return enabled_; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    RectClipNode() = default;

private:
    Rect clip_;
    bool enabled_ = true;
};

}  // namespace brisk
