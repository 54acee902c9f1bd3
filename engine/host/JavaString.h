#pragma once

#include <jni.h>

#include <string>

namespace brisk {

// A Java string made from UTF-8 text, held as a local reference for as long as this object lives.
//
// Java strings are built from UTF-16 (NewString), never from NewStringUTF: that call takes modified
// UTF-8, in which a 4-byte character or a NUL byte of ordinary UTF-8 is malformed. Invalid UTF-8 input
// becomes U+FFFD, one per bad byte.
class JavaString {
public:
    JavaString(JNIEnv* env, const std::string& utf8);
    ~JavaString();
    JavaString(const JavaString&) = delete;
    JavaString& operator=(const JavaString&) = delete;

    // Null when there is no env or the JVM could not make the string.
    jstring get() const { return string_; }

    // A new local reference (the caller deletes it), or null.
    static jstring make(JNIEnv* env, const std::string& utf8);
    // The UTF-8 text of a Java string; "" for null. Unpaired surrogates become U+FFFD.
    static std::string read(JNIEnv* env, jstring string);

    static std::u16string utf8ToUtf16(const std::string& utf8);
    static std::string utf16ToUtf8(const std::u16string& utf16);

private:
    JNIEnv* env_;
    jstring string_;
};

}  // namespace brisk
