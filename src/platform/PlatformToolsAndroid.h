#pragma once

#include <jni.h>

#include <map>
#include <string>

// Conversions between native texts and Java objects for the Java wrappers of the platform services.
class PlatformToolsAndroid {
public:
    PlatformToolsAndroid() = delete;

    // A new local reference to a java.util.HashMap with the same entries, put in ascending key order
    // (the caller deletes it), or null when there is no JVM or HashMap cannot be made. Keys and values
    // cross as Java strings built from their UTF-8 (4-byte characters included).
    static jobject getEventMap(JNIEnv* env, const std::map<std::string, std::string>& params);
};

// The UTF-8 bytes of a Java string through its getBytes("utf-8"), as a new NUL-terminated buffer that the
// caller frees with free(), or null for an empty or null string (or when Java fails, which is logged and
// cleared).
char* getCString(JNIEnv* env, jstring string);
