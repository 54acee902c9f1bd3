/*
 * One class covers all the immediate actions: each factory picks a kind and stores just the data
 * that kind needs, and perform switches on the kind to act on the target once.
 */
#include "engine/actions/Instant.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace brisk {

namespace {
Instant* make(Instant::Kind kind, Instant::NodeFunction function = {}, const Vec2& position = {}, bool cleanup = true) {
    return createInitialised<Instant>(kind, std::move(function), position, cleanup);
}
}  // namespace

Instant* Instant::call(std::function<void()> function) {
    // An empty function is stored as empty so that perform skips it; wrapped in the lambda it
    // would look callable and throw when run.
    if (!function) return make(Kind::Call);
    return make(Kind::Call, [f = std::move(function)](Node*) { f(); });
}

Instant* Instant::callWithNode(NodeFunction function) { return make(Kind::Call, std::move(function)); }

Instant* Instant::place(const Vec2& position) { return make(Kind::Place, {}, position); }

Instant* Instant::show() { return make(Kind::Show); }

Instant* Instant::hide() { return make(Kind::Hide); }

Instant* Instant::toggleVisibility() { return make(Kind::ToggleVisibility); }

Instant* Instant::removeSelf(bool cleanup) { return make(Kind::RemoveSelf, {}, {}, cleanup); }

bool Instant::init(Kind kind, NodeFunction function, const Vec2& position, bool cleanup) {
    kind_ = kind;
    function_ = std::move(function);
    position_ = position;
    cleanup_ = cleanup;
    return true;
}

// The copy gets its own function object, though pointers or references captured in it still lead
// to the same things.
Instant* Instant::clone() const { return make(kind_, function_, position_, cleanup_); }

Instant* Instant::reverse() const {
    switch (kind_) {
        case Kind::Show: return hide();
        case Kind::Hide: return show();
        case Kind::ToggleVisibility: return toggleVisibility();
        // A call, a placement and a removal keep no record of the earlier state, so they have no
        // reverse.
        default: return nullptr;
    }
}

void Instant::perform() {
    // The target is read into a local once, and no member is touched after the switch, since a
    // call or a removal may release this action.
    Node* node = target_;
    if (node == nullptr) return;
    switch (kind_) {
        case Kind::Call:
            if (function_) {
                // The function may stop this very action (and so release it): call a copy.
                NodeFunction function = function_;
                function(node);
            }
            break;
        case Kind::Place: node->setPosition(position_); break;
        case Kind::Show: node->setVisible(true); break;
        case Kind::Hide: node->setVisible(false); break;
        case Kind::ToggleVisibility: node->setVisible(!node->isVisible()); break;
        case Kind::RemoveSelf: node->removeFromParent(cleanup_); break;
    }
}

}  // namespace brisk
