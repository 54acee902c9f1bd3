// The JNI entries that the Java host calls, exported under the names its native methods bind to. They only
// convert arguments and forward to NativeEntryHooks.
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"
#include "platform/NativeEntryHooks.h"

#include <jni.h>

using brisk::JavaString;
using gamecore::NativeEntryHooks;

extern "C" {

// Loaded into a JVM that someone else made (a phone's host activity): keep it for later calls.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    brisk::JavaVm::adopt(vm);
    return JNI_VERSION_1_8;
}

JNIEXPORT void JNICALL Java_com_nimbelutils_lib_PlatformBridge_queryNativeEvent(JNIEnv*, jobject) {
    NativeEntryHooks::queryNativeEvent();
}

JNIEXPORT jint JNICALL Java_com_nimbelutils_lib_PlatformBridge_getNativeInt(JNIEnv* env, jobject, jstring name,
                                                                             jint value, jstring detail) {
    return NativeEntryHooks::getNativeInt(JavaString::read(env, name), value, JavaString::read(env, detail));
}

JNIEXPORT jboolean JNICALL Java_com_nimbelutils_lib_PlatformBridge_getNativeBool(JNIEnv* env, jobject, jstring name,
                                                                                  jint value, jstring detail) {
    const bool answer = NativeEntryHooks::getNativeBool(JavaString::read(env, name), value, JavaString::read(env, detail));
    return answer ? JNI_TRUE : JNI_FALSE;
}

// Never null: an absent callback gives the empty Java string.
JNIEXPORT jstring JNICALL Java_com_nimbelutils_lib_PlatformBridge_getNativeString(JNIEnv* env, jobject, jstring name,
                                                                                   jint value, jstring detail) {
    const std::string text =
        NativeEntryHooks::getNativeString(JavaString::read(env, name), value, JavaString::read(env, detail));
    return JavaString::make(env, text);
}

JNIEXPORT void JNICALL Java_com_nimbelutils_lib_PlatformBridge_callNativeVoid(JNIEnv* env, jobject, jstring name,
                                                                              jint value, jstring detail) {
    NativeEntryHooks::callNativeVoid(JavaString::read(env, name), value, JavaString::read(env, detail));
}

JNIEXPORT void JNICALL Java_com_nimbelutils_lib_ads_AdsGroupController_initNative(JNIEnv*, jclass) {
    NativeEntryHooks::initNative();
}

}  // extern "C"
