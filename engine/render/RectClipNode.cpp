/*
 * Brackets the drawing of a node and its children with scissor callbacks, queued in one renderer
 * group so that the push comes before them and the pop after.
 */
#include "engine/render/RectClipNode.h"

#include "engine/render/Renderer.h"

namespace brisk {

RectClipNode* RectClipNode::create(const Rect& clip) { return createInitialised<RectClipNode>(clip); }

bool RectClipNode::init() { return init(Rect()); }

bool RectClipNode::init(const Rect& clip) {
    if (!Node::init()) return false;
    clip_ = clip;
    return true;
}

void RectClipNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (renderer == nullptr || !enabled_ || !isVisible()) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Rect world = (parentTransform * nodeToParentTransform()).transformRect(clip_);
    renderer->beginGroup(globalZOrder());
    // The rectangle is captured by value, so the callback needs neither the node nor its later
    // clip_ when it runs.
    renderer->addCallback(globalZOrder(), [world](Renderer& r) { r.pushScissor(world); });
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->addCallback(globalZOrder(), [](Renderer& r) { r.popScissor(); });
    renderer->endGroup();
}

}  // namespace brisk
