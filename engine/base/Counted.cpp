/*
 * Keeps a process-wide atomic count of live objects through the base constructor and destructor,
 * and passes autoreleased references to the current drain pool.
 */
#include "engine/base/Counted.h"

#include <atomic>

#include "engine/base/DrainPool.h"

namespace brisk {

namespace {
std::atomic<std::int64_t> g_liveObjects{0};
}

Counted::Counted() { ++g_liveObjects; }

Counted::~Counted() { --g_liveObjects; }

Counted* Counted::autorelease() {
    DrainPool::current().add(this);
    return this;
}

std::int64_t Counted::liveObjects() { return g_liveObjects.load(); }

}  // namespace brisk
