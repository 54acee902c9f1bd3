/*
 * Checks the two ways text crosses between C++ and Java: a Java string copied into a C buffer, and
 * a C++ map turned into a Java HashMap. The fixture starts the host and keeps the JNI environment
 * of the test thread, which the helpers use to look into the results through Java's own methods.
 * The C buffers belong to the caller and are released with free.
 */
#include "platform/PlatformToolsAndroid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"

namespace {

using brisk::JavaLocalRef;
using brisk::JavaMethod;
using brisk::JavaString;

class PlatformToolsAndroidTest : public ::testing::Test {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        env_ = brisk::JavaVm::env();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the environment unchecked.
        ASSERT_NE(env_, nullptr);
    }
    // The C buffer as a text, freed; "<null>" for a null buffer.
    static std::string take(char* buffer) {
        if (buffer == nullptr) return "<null>";
        std::string text(buffer);
        std::free(buffer);
        return text;
    }
    int mapSize(jobject map) {
        // A real map cannot have size -1, so a failed call is not mistaken for an empty map.
        return JavaMethod::findInstance("java/util/HashMap", "size", "()I").callIntOn(map, -1);
    }
    std::string mapGet(jobject map, const std::string& key) {
        // Java erases generic types, so the descriptor names Object for both key and value, and
        // the result needs a cast to jstring.
        const JavaMethod get = JavaMethod::findInstance("java/util/HashMap", "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
        JavaLocalRef<jobject> value(env_, get.callObjectOn(map, JavaString(env_, key)));
        // A separate text for a null result keeps a missing key apart from a key whose value is
        // the empty string.
        return value ? JavaString::read(env_, static_cast<jstring>(value.get())) : "<absent>";
    }

    JNIEnv* env_ = nullptr;
};

TEST_F(PlatformToolsAndroidTest, CStringIsTheUtf8BytesOrNullWhenEmpty) {
    // The temporary JavaString lives until the end of the full expression, so its reference is
    // still valid during the call.
    EXPECT_EQ(take(getCString(env_, JavaString(env_, "").get())), "<null>");
    EXPECT_EQ(take(getCString(env_, nullptr)), "<null>");
    char* accent = getCString(env_, JavaString(env_, "\xC3\xA9").get());
    ASSERT_NE(accent, nullptr);
    // The cast matters where char is signed: the byte 0xC3 would otherwise compare as -61.
    EXPECT_EQ(static_cast<unsigned char>(accent[0]), 0xC3);
    EXPECT_EQ(static_cast<unsigned char>(accent[1]), 0xA9);
    EXPECT_EQ(accent[2], '\0');
    std::free(accent);
    EXPECT_EQ(take(getCString(env_, JavaString(env_, "ball \xF0\x9F\x8E\xB1").get())), "ball \xF0\x9F\x8E\xB1");
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(PlatformToolsAndroidTest, EventMapHoldsEveryEntryAsJavaStrings) {
    JavaLocalRef<jobject> empty(env_, PlatformToolsAndroid::getEventMap(env_, {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(mapSize(empty.get()), 0);

    JavaLocalRef<jobject> map(env_, PlatformToolsAndroid::getEventMap(
                                        env_, {{"Page", "ask"}, {"level", "1003"}, {"name", "\xF0\x9F\x98\x80"}, {"", ""}}));
    ASSERT_TRUE(map);
    // The entry with an empty key and an empty value counts too, which makes four.
    EXPECT_EQ(mapSize(map.get()), 4);
    EXPECT_EQ(mapGet(map.get(), "Page"), "ask");
    EXPECT_EQ(mapGet(map.get(), "level"), "1003");
    EXPECT_EQ(mapGet(map.get(), "name"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(mapGet(map.get(), ""), "");
    EXPECT_FALSE(env_->ExceptionCheck());
}

}  // namespace
