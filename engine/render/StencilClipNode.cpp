/*
 * Draws a mask and then the children through it by queueing stencil steps around both. The stencil
 * node is not a child: this class retains it, passes on enter and exit, and visits it itself with
 * this node's transform as its parent.
 */
#include "engine/render/StencilClipNode.h"

#include "engine/render/Renderer.h"

namespace brisk {

StencilClipNode* StencilClipNode::create() { return createInitialised<StencilClipNode>(); }
StencilClipNode* StencilClipNode::create(Node* stencil) { return createInitialised<StencilClipNode>(stencil); }

bool StencilClipNode::init() { return init(nullptr); }

bool StencilClipNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

StencilClipNode::~StencilClipNode() { setStencil(nullptr); }

void StencilClipNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil != nullptr) {
        stencil->retain();
        // This node may already be running, in which case its own `onEnter` has passed and the
        // stencil must be entered here.
        if (isRunning()) stencil->onEnter();
    }
    if (stencil_ != nullptr) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
}

void StencilClipNode::onEnter() {
    Node::onEnter();
    if (stencil_ != nullptr && !stencil_->isRunning()) stencil_->onEnter();
}

void StencilClipNode::onExit() {
    // The reverse of `onEnter`: the stencil leaves before the node does.
    if (stencil_ != nullptr && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void StencilClipNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (renderer == nullptr || stencil_ == nullptr || !isVisible()) {
        // Without a stencil nothing is inside the mask: an inverted clip shows everything.
        if (renderer == nullptr || inverted_ || stencil_ != nullptr) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Mat4 transform = parentTransform * nodeToParentTransform();
    float z = globalZOrder();
    float threshold = alphaThreshold_;
    bool inverted = inverted_;
    renderer->beginGroup(z);
    // Nodes queue their drawing, so the stencil state changes are queued too and run in order with
    // it; the settings are captured by value because the callback runs later.
    renderer->addCallback(z, [threshold, inverted](Renderer& r) { r.beginStencilMask(threshold, inverted); });
    stencil_->visit(renderer, transform, parentFlags | kVisitTransformDirty | kVisitStencilMask);
    renderer->addCallback(z, [](Renderer& r) { r.beginStencilContent(); });
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->addCallback(z, [](Renderer& r) { r.endStencil(); });
    renderer->endGroup();
}

}  // namespace brisk
