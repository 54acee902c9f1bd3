#pragma once

#include <cassert>
#include <cstdint>
#include <new>

namespace brisk {

// Base of every engine object that is shared by reference count: nodes, scenes, actions, textures and
// the game's data records. A new object starts with one reference held by its creator; `autorelease`
// hands that reference to the drain pool, which drops it at the end of the frame.
class Counted {
public:
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    virtual ~Counted();

    // Inline: the ticker and the action runner hold every target across its step, thousands a frame.
    void retain() {
        assert(references_ > 0 && "retain of a destroyed object");
        ++references_;
    }
    void release() {
        assert(references_ > 0 && "release of a destroyed object");
        if (--references_ == 0) delete this;
    }
    // Hands one reference to the current drain pool; returns this for chaining.
    Counted* autorelease();
    std::uint32_t referenceCount() const { return references_; }

    // Number of Counted objects alive in the process; tests use it to find leaks.
    static std::int64_t liveObjects();

protected:
    Counted();

private:
    std::uint32_t references_ = 1;
};

// Two-phase creation: `T::create(args...)` allocates, runs `init(args...)`, autoreleases on success and
// releases and returns null on failure.
template <typename T, typename... Args>
T* createInitialised(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object == nullptr) return nullptr;
    if (!object->init(static_cast<Args&&>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Holds one reference for as long as it lives.
template <typename T>
class Retained {
public:
    Retained() = default;
    explicit Retained(T* object) : object_(object) { if (object_) object_->retain(); }
    Retained(const Retained& other) : Retained(other.object_) {}
    Retained(Retained&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Retained& operator=(const Retained& other) { reset(other.object_); return *this; }
    Retained& operator=(Retained&& other) noexcept {
        if (this != &other) { reset(); object_ = other.object_; other.object_ = nullptr; }
        return *this;
    }
    ~Retained() { reset(); }

    void reset(T* object = nullptr) {
        if (object) object->retain();
        if (object_) object_->release();
        object_ = object;
    }
    T* get() const { return object_; }
    T* operator->() const { assert(object_); return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace brisk
