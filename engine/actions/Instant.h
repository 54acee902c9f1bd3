#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace brisk {

// An action that does one thing at once to its node: call a function, place, show, hide, toggle
// visibility, remove the node from its parent. A called function may remove its own node or an
// ancestor: the node is retained while its actions step.
class Instant : public InstantAction {
public:
    enum class Kind { Call, Place, Show, Hide, ToggleVisibility, RemoveSelf };
    using NodeFunction = std::function<void(Node*)>;

    static Instant* call(std::function<void()> function);
    static Instant* callWithNode(NodeFunction function);
    static Instant* place(const Vec2& position);
    static Instant* show();
    static Instant* hide();
    static Instant* toggleVisibility();
    static Instant* removeSelf(bool cleanup = true);

    Instant() = default;
    bool init(Kind kind, NodeFunction function, const Vec2& position, bool cleanup);

    Instant* clone() const override;
    // Show and hide reverse each other and a toggle reverses into a toggle; the others have none.
    Instant* reverse() const override;
    Kind kind() const { return kind_; }

protected:
    void perform() override;

private:
    Kind kind_ = Kind::Call;
    NodeFunction function_;
    Vec2 position_;
    bool cleanup_ = true;
};

}  // namespace brisk
