// The conversion of a Java string, which runs on whichever thread Java queries the platform bridge from.
#include <jni.h>

#include <string>
#include <vector>

#include "core/DataCoder.h"
#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"

std::string DataCoder::convertJavaStrToCStr(void* javaString) const {
    if (javaString == nullptr) return std::string();
    const brisk::JavaMethod getBytes =
        brisk::JavaMethod::findInstance("java/lang/String", "getBytes", "(Ljava/lang/String;)[B");
    if (!getBytes) return std::string();
    JNIEnv* env = getBytes.env();
    const brisk::JavaString charset(env, "utf-8");
    brisk::JavaLocalRef<jbyteArray> bytes(
        env, static_cast<jbyteArray>(getBytes.callObjectOn(static_cast<jobject>(javaString), charset)));
    if (!bytes) return std::string();
    const jsize length = env->GetArrayLength(bytes.get());
    if (length <= 0) return std::string();
    std::vector<char> copy(static_cast<std::size_t>(length));
    env->GetByteArrayRegion(bytes.get(), 0, length, reinterpret_cast<jbyte*>(copy.data()));
    if (brisk::JavaVm::clearException(env, "DataCoder: String.getBytes")) return std::string();
    // The text ends at its first zero byte, as a C string of it would.
    std::string text(copy.data(), copy.size());
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}
