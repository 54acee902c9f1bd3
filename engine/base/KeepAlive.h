#pragma once

#include "engine/base/Counted.h"

namespace brisk {

// The guard of code that runs a callback and then touches its own object. Pages, buttons and nodes
// often remove themselves (or the page that holds them) from inside their own callbacks, which can
// drop their last reference in the middle of the call; `const KeepAlive keep(this);` before the call
// holds one reference until the end of the scope, so what follows the call still runs on a live
// object (which may be deleted as the guard ends). A null object is allowed and guards nothing.
class KeepAlive {
public:
    explicit KeepAlive(Counted* object) : object_(object) {
        if (object_ != nullptr) object_->retain();
    }
    ~KeepAlive() {
        if (object_ != nullptr) object_->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Counted* object_;
};

}  // namespace brisk
