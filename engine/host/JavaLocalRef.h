#pragma once

#include <jni.h>

namespace brisk {

// Deletes a JNI local reference when it goes out of scope. Threads that stay in native code (an attached
// thread making call after call) never return to Java, so their local references are freed only this way.
template <typename T = jobject>
class JavaLocalRef {
public:
    JavaLocalRef() = default;
    JavaLocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~JavaLocalRef() { reset(); }
    JavaLocalRef(const JavaLocalRef&) = delete;
    JavaLocalRef& operator=(const JavaLocalRef&) = delete;
    JavaLocalRef(JavaLocalRef&& other) noexcept : env_(other.env_), ref_(other.ref_) { other.ref_ = nullptr; }
    JavaLocalRef& operator=(JavaLocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = other.ref_;
            other.ref_ = nullptr;
        }
        return *this;
    }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Gives the reference up without deleting it.
    T release() {
        T ref = ref_;
        ref_ = nullptr;
        return ref;
    }
    void reset() {
        if (env_ != nullptr && ref_ != nullptr) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

}  // namespace brisk
