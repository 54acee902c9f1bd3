/*
 * Looks up Java methods and owns the class reference that each lookup yields. The public finders
 * all go through find(), which returns a default, not-found JavaMethod on any failure. The call
 * templates in the header then hand their results to takeString() or takeObject(), which check for
 * a Java exception before the result is used.
 */
#include "engine/host/JavaMethod.h"

#include "engine/host/JavaLocalRef.h"

namespace brisk {

JavaMethod::~JavaMethod() { reset(); }

JavaMethod::JavaMethod(JavaMethod&& other) noexcept
    : env_(other.env_), class_(other.class_), method_(other.method_), isStatic_(other.isStatic_),
      name_(std::move(other.name_)) {
    // The reference now has one owner; left in place, both destructors would delete it.
    other.class_ = nullptr;
    other.method_ = nullptr;
}

JavaMethod& JavaMethod::operator=(JavaMethod&& other) noexcept {
    if (this != &other) {
        reset();
        env_ = other.env_;
        class_ = other.class_;
        method_ = other.method_;
        isStatic_ = other.isStatic_;
        name_ = std::move(other.name_);
        other.class_ = nullptr;
        other.method_ = nullptr;
    }
    return *this;
}

void JavaMethod::reset() {
    if (env_ != nullptr && class_ != nullptr) env_->DeleteLocalRef(class_);
    class_ = nullptr;
    method_ = nullptr;
}

JavaMethod JavaMethod::findStatic(const char* className, const char* name, const char* signature) {
    return find(className, name, signature, true);
}

JavaMethod JavaMethod::findInstance(const char* className, const char* name, const char* signature) {
    return find(className, name, signature, false);
}

JavaMethod JavaMethod::findConstructor(const char* className, const char* signature) {
    return find(className, "<init>", signature, false);
}

JavaMethod JavaMethod::find(const char* className, const char* name, const char* signature, bool isStatic) {
    JavaMethod method;
    if (name == nullptr || signature == nullptr) return method;
    JNIEnv* env = JavaVm::env();
    if (env == nullptr || JavaVm::isHidden(className, name)) return method;
    jclass cls = JavaVm::findClass(env, className);
    if (cls == nullptr) return method;
    jmethodID id = isStatic ? env->GetStaticMethodID(cls, name, signature) : env->GetMethodID(cls, name, signature);
    // A failed ID lookup leaves a NoSuchMethodError pending, which has to go before further JNI
    // calls. An absent method is an expected outcome here, hence dropException rather than the
    // logging clearException.
    if (JavaVm::dropException(env) || id == nullptr) {
        env->DeleteLocalRef(cls);
        return method;
    }
    method.env_ = env;
    method.class_ = cls;
    method.method_ = id;
    method.isStatic_ = isStatic;
    method.name_ = name;
    return method;
}

bool JavaMethod::checkException() const { return JavaVm::clearException(env_, name_.c_str()); }

std::string JavaMethod::takeString(jobject result, const std::string& fallback) const {
    // Takes ownership before the exception check, so the reference is deleted on both paths, and
    // only after read() has copied the text.
    JavaLocalRef<jobject> owned(env_, result);
    if (checkException()) return fallback;
    return JavaString::read(env_, static_cast<jstring>(result));
}

jobject JavaMethod::takeObject(jobject result) const {
    if (checkException()) {
        if (result != nullptr) env_->DeleteLocalRef(result);
        return nullptr;
    }
    // Ownership passes to the caller; only the exception path above deletes the reference.
    return result;
}

}  // namespace brisk
