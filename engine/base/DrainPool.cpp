#include "engine/base/DrainPool.h"

#include <algorithm>

#include "engine/base/Counted.h"

namespace brisk {

namespace {
std::vector<DrainPool*>& poolStack() {
    static std::vector<DrainPool*> stack;
    return stack;
}
}  // namespace

DrainPool::DrainPool() { poolStack().push_back(this); }

DrainPool::~DrainPool() {
    drain();
    auto& stack = poolStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void DrainPool::add(Counted* object) { objects_.push_back(object); }

void DrainPool::drain() {
    // Releasing may destroy objects whose destructors autorelease others; keep draining until empty.
    while (!objects_.empty()) {
        std::vector<Counted*> batch;
        batch.swap(objects_);
        for (Counted* object : batch) object->release();
    }
}

bool DrainPool::contains(const Counted* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

DrainPool& DrainPool::current() {
    auto& stack = poolStack();
    if (stack.empty()) {
        // The process-wide pool lives until exit and is never destroyed (objects may outlive main).
        static DrainPool* processPool = new DrainPool();
        (void)processPool;
    }
    return *stack.back();
}

}  // namespace brisk
