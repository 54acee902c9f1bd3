#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "engine/base/Counted.h"

// The one lifetime of the game's process-wide services. A class keeps one `ServiceInstance` as its
// static `_instance`; its `getInstance()` calls `get(make)`, its `destroyInstance()` calls `destroy()`.
//
// - made on the first `get`, from whichever thread comes first: creation runs once under a lock and
//   other threads see the service only once `make` has returned it, set up (make may return null when
//   memory runs out; the next call tries again);
// - `destroy()` forgets the service and deletes it (a counted one is released), so that the next `get`
//   makes a fresh one. No path of the game destroys a service; tests and the process exit do;
// - with `AtExit::Destroy` the service is also deleted when the process exits (services whose
//   destructor closes files or host objects), with `AtExit::Keep` it is left to the process end.
//
// Replies that arrive on a later frame hold a weak reference (the service derives from
// enable_shared_from_this) and find no service once it was destroyed.
enum class AtExit { Keep, Destroy };

template <typename T, AtExit atExit = AtExit::Keep>
class ServiceInstance {
public:
    constexpr ServiceInstance() noexcept : owner_() {}
    // A kept service's owner is never destroyed, so the service outlives the static objects (and stays
    // reachable to the leak checker); a destroyed one goes with this object.
    ~ServiceInstance() {
        if constexpr (atExit == AtExit::Destroy) {
            destroy();
            owner_.~shared_ptr<T>();
        }
    }
    ServiceInstance(const ServiceInstance&) = delete;
    ServiceInstance& operator=(const ServiceInstance&) = delete;

    // The service, made by `make` (a callable returning a new T* or null) when there is none, then set up
    // by `setUp(T&)` once it is owned (so that a service deriving from enable_shared_from_this can hand
    // out weak references from its set-up) and before any other thread can see it.
    template <typename Make, typename SetUp>
    T* get(Make&& make, SetUp&& setUp) {
        if (T* existing = pointer_.load(std::memory_order_acquire)) return existing;
        std::lock_guard<std::mutex> lock(lock_);
        if (T* existing = pointer_.load(std::memory_order_acquire)) return existing;
        T* made = std::forward<Make>(make)();
        if (made == nullptr) return nullptr;
        owner_.reset(made, &dispose);
        std::forward<SetUp>(setUp)(*made);
        pointer_.store(made, std::memory_order_release);
        return made;
    }
    template <typename Make>
    T* get(Make&& make) {
        return get(std::forward<Make>(make), [](T&) {});
    }
    // The service if it exists, without making one.
    T* existing() const { return pointer_.load(std::memory_order_acquire); }

    // Forgets the service, then runs `beforeDrop` on it (if it existed) and drops it.
    template <typename BeforeDrop>
    void destroy(BeforeDrop&& beforeDrop) {
        std::shared_ptr<T> old;
        {
            std::lock_guard<std::mutex> lock(lock_);
            old.swap(owner_);
            pointer_.store(nullptr, std::memory_order_release);
        }
        if (old) std::forward<BeforeDrop>(beforeDrop)(*old);
    }
    void destroy() {
        destroy([](T&) {});
    }

private:
    static void dispose(T* service) {
        if constexpr (std::is_base_of_v<brisk::Counted, T>) {
            service->release();
        } else {
            delete service;
        }
    }

    std::atomic<T*> pointer_{nullptr};
    std::mutex lock_;
    // In a union so that the destructor decides whether it ends (see ~ServiceInstance).
    union {
        std::shared_ptr<T> owner_;
    };
};
