#pragma once

#include "engine/actions/Action.h"

namespace brisk {

// Hides and shows the node `times` times over the duration; when it ends (or is stopped) the node's
// visibility is what it was at start.
class Blink : public IntervalAction {
public:
    static Blink* create(float duration, int times);
    Blink() = default;
    bool init(float duration, int times);

    Blink* clone() const override { return create(duration_, times_); }
    Blink* reverse() const override { return create(duration_, times_); }
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int times_ = 1;
    bool wasVisible_ = true;
};

}  // namespace brisk
