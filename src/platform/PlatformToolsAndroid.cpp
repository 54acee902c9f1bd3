/*
 * Both conversions reach Java through JNI: getEventMap fills a HashMap from a native map, and
 * getCString copies a string's encoded bytes into malloc memory. Each returns null when a method
 * lookup or the creation of its result fails, and a non-null result belongs to the caller.
 */
#include "platform/PlatformToolsAndroid.h"

#include <cstdlib>
#include <cstring>

#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"

using brisk::JavaLocalRef;
using brisk::JavaMethod;
using brisk::JavaString;
using brisk::JavaVm;

jobject PlatformToolsAndroid::getEventMap(JNIEnv* env, const std::map<std::string, std::string>& params) {
    if (env == nullptr) return nullptr;
    const JavaMethod make = JavaMethod::findConstructor("java/util/HashMap", "()V");
    const JavaMethod put =
        JavaMethod::findInstance("java/util/HashMap", "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    if (!make || !put) return nullptr;
    jobject map = make.newObject();
    if (map == nullptr) return nullptr;
    for (const auto& entry : params) {
        const JavaString key(env, entry.first);
        const JavaString value(env, entry.second);
        // HashMap.put returns the key's previous value as a local reference; holding it in a
        // wrapper keeps references from piling up over a long map.
        JavaLocalRef<jobject> previous(env, put.callObjectOn(map, key, value));
    }
    return map;
}

char* getCString(JNIEnv* env, jstring string) {
    if (env == nullptr || string == nullptr) return nullptr;
    const JavaMethod getBytes = JavaMethod::findInstance("java/lang/String", "getBytes", "(Ljava/lang/String;)[B");
    if (!getBytes) return nullptr;
    const JavaString charset(env, "utf-8");
    JavaLocalRef<jbyteArray> bytes(env, static_cast<jbyteArray>(getBytes.callObjectOn(string, charset)));
    if (!bytes) return nullptr;
    const jsize length = env->GetArrayLength(bytes.get());
    if (length < 1) return nullptr;
    jbyte* elements = env->GetByteArrayElements(bytes.get(), nullptr);
    if (elements == nullptr) {
        // A failed call can leave a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        JavaVm::clearException(env, "getCString");
        return nullptr;
    }
    // The Java array has no terminator, so one byte is added: 5 bytes need a buffer of 6, with the
    // NUL at index 5.
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (buffer != nullptr) {
        std::memcpy(buffer, elements, static_cast<std::size_t>(length));
        buffer[length] = '\0';
    }
    // Reached when malloc failed too, so the array elements are given back on both paths.
    env->ReleaseByteArrayElements(bytes.get(), elements, 0);
    return buffer;
}
