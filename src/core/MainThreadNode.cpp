/*
 * Looks up the job queue's owner once in init, which fails without it, and polls it from visit.
 */
#include "core/MainThreadNode.h"

#include "core/GameUtils.h"

bool MainThreadNode::init() {
    if (!Node::init()) return false;
    m_utils = GameUtils::getInstance();
    return m_utils != nullptr;
}

void MainThreadNode::visit(brisk::Renderer*, const brisk::Mat4&, std::uint32_t) {
    if (m_utils != nullptr) m_utils->_checkOnceMainThread();
}
