/*
 * Redirects the ordinary node visit into a canvas by placing it between the canvas's begin and
 * end, and keeps that canvas referenced while it is held.
 */
#include "core/RenderViewNode.h"

RenderViewNode* RenderViewNode::create(brisk::RenderCanvas* target) {
    RenderViewNode* node = brisk::createInitialised<RenderViewNode>();
    if (node != nullptr) node->setRender(target);
    return node;
}

// Setting null releases the held canvas, balancing the retain in setRender.
RenderViewNode::~RenderViewNode() { setRender(nullptr); }

void RenderViewNode::setRender(brisk::RenderCanvas* target) {
    if (target == _render) return;
    if (target != nullptr) target->retain();
    if (_render != nullptr) _render->release();
    _render = target;
}

void RenderViewNode::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    // Without a renderer the canvas is left untouched too.
    if (_render == nullptr || renderer == nullptr) {
        brisk::Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    _render->beginWithClear(brisk::RgbaF{0.0f, 0.0f, 0.0f, 0.0f}, renderer);
    brisk::Node::visit(renderer, parentTransform, parentFlags);
    _render->end();
}
