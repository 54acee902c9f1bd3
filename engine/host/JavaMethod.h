#pragma once

#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"

#include <jni.h>

#include <string>

namespace brisk {

// Arguments of Java calls, as jvalues. bool -> Z, int -> I, jlong -> J, float -> F, double -> D,
// any reference (jstring, jobject, JavaString) -> L. Narrower integers widen to int.
inline jvalue javaArg(bool v) { jvalue j; j.z = v ? JNI_TRUE : JNI_FALSE; return j; }
inline jvalue javaArg(jint v) { jvalue j; j.i = v; return j; }
inline jvalue javaArg(jlong v) { jvalue j; j.j = v; return j; }
inline jvalue javaArg(jfloat v) { jvalue j; j.f = v; return j; }
inline jvalue javaArg(jdouble v) { jvalue j; j.d = v; return j; }
inline jvalue javaArg(jobject v) { jvalue j; j.l = v; return j; }
inline jvalue javaArg(const JavaString& v) { jvalue j; j.l = v.get(); return j; }
// Texts must become Java strings first (JavaString); a bare pointer would silently turn into a bool.
jvalue javaArg(const char*) = delete;
jvalue javaArg(const std::string&) = delete;

// A Java method found by class, name and JNI signature, with the env of the thread that found it.
//
//     JavaMethod m = JavaMethod::findStatic("tool/velbrook/system/SystemTool", "getLanguageTag",
//                                           "()Ljava/lang/String;");
//     std::string tag = m.callString("eng");            // "eng" when the method is absent
//
//     JavaMethod open = JavaMethod::findStatic(kSystemTool, "openEmail", "(Ljava/lang/String;)V");
//     if (open) open.callVoid(JavaString(open.env(), address));
//
// A lookup fails (found() false, no pending exception, nothing logged) when there is no JVM, the class or
// method does not exist, or a test hid it; every call on a failed lookup does nothing and returns its
// fallback. After each call a pending Java exception is logged and cleared, and the call returns its
// fallback. The class's local reference is deleted when the JavaMethod goes away. Use a JavaMethod only on
// the thread that found it, and only while that thread stays in the same native frame.
class JavaMethod {
public:
    JavaMethod() = default;
    ~JavaMethod();
    JavaMethod(JavaMethod&& other) noexcept;
    JavaMethod& operator=(JavaMethod&& other) noexcept;
    JavaMethod(const JavaMethod&) = delete;
    JavaMethod& operator=(const JavaMethod&) = delete;

    static JavaMethod findStatic(const char* className, const char* name, const char* signature);
    static JavaMethod findInstance(const char* className, const char* name, const char* signature);
    // A constructor: an instance method named "<init>" with a "(...)V" signature.
    static JavaMethod findConstructor(const char* className, const char* signature);

    bool found() const { return method_ != nullptr; }
    explicit operator bool() const { return found(); }
    JNIEnv* env() const { return env_; }
    jclass classRef() const { return class_; }
    jmethodID id() const { return method_; }
    const std::string& name() const { return name_; }

    // Static calls.
    template <typename... Args> void callVoid(const Args&... args) const {
        if (!isStatic()) return;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        env_->CallStaticVoidMethodA(class_, method_, values);
        checkException();
    }
    template <typename... Args> jint callInt(jint fallback, const Args&... args) const {
        if (!isStatic()) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        const jint result = env_->CallStaticIntMethodA(class_, method_, values);
        return checkException() ? fallback : result;
    }
    template <typename... Args> bool callBool(bool fallback, const Args&... args) const {
        if (!isStatic()) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        const jboolean result = env_->CallStaticBooleanMethodA(class_, method_, values);
        return checkException() ? fallback : result == JNI_TRUE;
    }
    template <typename... Args> jfloat callFloat(jfloat fallback, const Args&... args) const {
        if (!isStatic()) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        const jfloat result = env_->CallStaticFloatMethodA(class_, method_, values);
        return checkException() ? fallback : result;
    }
    // A returned null string gives "".
    template <typename... Args> std::string callString(const std::string& fallback, const Args&... args) const {
        if (!isStatic()) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        jobject result = env_->CallStaticObjectMethodA(class_, method_, values);
        return takeString(result, fallback);
    }
    // A new local reference (the caller deletes it, e.g. with JavaLocalRef), or null.
    template <typename... Args> jobject callObject(const Args&... args) const {
        if (!isStatic()) return nullptr;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        jobject result = env_->CallStaticObjectMethodA(class_, method_, values);
        return takeObject(result);
    }

    // Instance calls on `target` (nothing happens, and the fallback returns, for a null target).
    template <typename... Args> void callVoidOn(jobject target, const Args&... args) const {
        if (!isInstance(target)) return;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        env_->CallVoidMethodA(target, method_, values);
        checkException();
    }
    template <typename... Args> jint callIntOn(jobject target, jint fallback, const Args&... args) const {
        if (!isInstance(target)) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        const jint result = env_->CallIntMethodA(target, method_, values);
        return checkException() ? fallback : result;
    }
    template <typename... Args> bool callBoolOn(jobject target, bool fallback, const Args&... args) const {
        if (!isInstance(target)) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        const jboolean result = env_->CallBooleanMethodA(target, method_, values);
        return checkException() ? fallback : result == JNI_TRUE;
    }
    template <typename... Args>
    std::string callStringOn(jobject target, const std::string& fallback, const Args&... args) const {
        if (!isInstance(target)) return fallback;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        jobject result = env_->CallObjectMethodA(target, method_, values);
        return takeString(result, fallback);
    }
    template <typename... Args> jobject callObjectOn(jobject target, const Args&... args) const {
        if (!isInstance(target)) return nullptr;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        jobject result = env_->CallObjectMethodA(target, method_, values);
        return takeObject(result);
    }
    // For a constructor found with findConstructor: a new object as a local reference, or null.
    template <typename... Args> jobject newObject(const Args&... args) const {
        if (!found() || isStatic_) return nullptr;
        const jvalue values[] = {javaArg(args)..., jvalue{}};
        jobject result = env_->NewObjectA(class_, method_, values);
        return takeObject(result);
    }

private:
    static JavaMethod find(const char* className, const char* name, const char* signature, bool isStatic);
    bool isStatic() const { return method_ != nullptr && isStatic_; }
    bool isInstance(jobject target) const { return method_ != nullptr && !isStatic_ && target != nullptr; }
    // Logs and clears a pending exception; true when there was one.
    bool checkException() const;
    std::string takeString(jobject result, const std::string& fallback) const;
    jobject takeObject(jobject result) const;
    void reset();

    JNIEnv* env_ = nullptr;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
    bool isStatic_ = false;
    std::string name_;
};

}  // namespace brisk
