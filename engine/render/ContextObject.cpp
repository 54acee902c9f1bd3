#include "engine/render/ContextObject.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/Log.h"

namespace brisk {

ContextObject::ContextObject(Order order) : order_(order) { ContextObjects::shared().track(this); }

ContextObject::~ContextObject() { ContextObjects::shared().untrack(this); }

ContextObjects& ContextObjects::shared() {
    static ContextObjects* objects = new ContextObjects();
    return *objects;
}

void ContextObjects::track(ContextObject* object) { live_.push_back(object); }

void ContextObjects::untrack(ContextObject* object) {
    const auto found = std::find(live_.begin(), live_.end(), object);
    if (found != live_.end()) live_.erase(found);
}

void ContextObjects::forgetAll() {
    for (ContextObject* object : live_) object->forgetContext();
}

bool ContextObjects::remakeAll() {
    std::size_t failed = 0;
    // Remaking makes no objects and ends none, so the list stays as it is while it is walked.
    for (const ContextObject::Order order : {ContextObject::Order::Base, ContextObject::Order::Dependent}) {
        for (ContextObject* object : live_) {
            if (object->order_ == order && !object->remakeInContext()) ++failed;
        }
    }
    if (failed != 0) BRISK_LOG_ERROR("GL context: %zu of %zu objects cannot be made again", failed, live_.size());
    return failed == 0;
}

void ContextObjects::contextMadeCurrent(const void* context) {
    if (context == context_ || context == nullptr) return;
    // Names made in another context that still lives are left to it; they are not valid here.
    forgetAll();
    context_ = context;
    remakeAll();
}

void ContextObjects::contextEnded(const void* context) {
    if (context == nullptr || context != context_) return;
    forgetAll();
    context_ = nullptr;
}

}  // namespace brisk
