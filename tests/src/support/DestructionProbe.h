#pragma once

#include <memory>

#include "engine/base/Counted.h"
#include "engine/scene/Node.h"

namespace kittest {

// An empty child that tells when it is destroyed: added to a widget, it dies with the widget's last
// reference, so a test can check that a widget removed from inside its own callback is really freed
// (and, under ASan, that the widget's code after the callback ran while it was still alive).
class DestructionProbe : public brisk::Node {
public:
    // Adds a probe to `owner`; the returned flag turns true when the probe (so the owner) is gone.
    static std::shared_ptr<bool> attachTo(brisk::Node* owner) {
        DestructionProbe* probe = brisk::createInitialised<DestructionProbe>();
        probe->flag_ = std::make_shared<bool>(false);
        owner->addChild(probe);
        return probe->flag_;
    }
    ~DestructionProbe() override {
        if (flag_) *flag_ = true;
    }

private:
    std::shared_ptr<bool> flag_;
};

}  // namespace kittest
