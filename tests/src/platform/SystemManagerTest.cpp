/*
 * Checks how text from outside becomes a device code or a language folder name: short, plain text
 * passes unchanged, and other text gives a fixed fallback. The tables hold accepted values, both
 * length limits, path characters and bytes outside plain ASCII.
 */
#include "platform/SystemManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SystemManager, FallbackDeviceCodeIsFourteenFixedCharacters) {
    EXPECT_EQ(std::strlen(SystemManager::kFallbackDeviceCode), 14u);
    EXPECT_EQ(std::string(SystemManager::kFallbackDeviceCode), "VBK0NOHOSTCODE");  // saves depend on it
}

// The zero-byte row gives its length, 7, because the plain literal would end at dev, which is an
// acceptable code.
TEST(SystemManager, OnlyPlainShortDeviceCodesAreTaken) {
    const struct {
        std::string code;
        std::string taken;
    } cases[] = {
        {"a1b2c3", "a1b2c3"},
        {"0f3c-77aa_Z", "0f3c-77aa_Z"},
        {std::string(64, 'c'), std::string(64, 'c')},  // the longest taken
        {std::string(65, 'c'), "VBK0NOHOSTCODE"},
        {"", "VBK0NOHOSTCODE"},
        {"..", "VBK0NOHOSTCODE"},
        {"../../saves", "VBK0NOHOSTCODE"},
        {"dev/ice", "VBK0NOHOSTCODE"},
        {"dev ice", "VBK0NOHOSTCODE"},
        {"dev\"ice", "VBK0NOHOSTCODE"},
        {std::string("dev\0ice", 7), "VBK0NOHOSTCODE"},
        {"dev\nice", "VBK0NOHOSTCODE"},
        {"d\xc3\xa9vice", "VBK0NOHOSTCODE"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemManager::usableDeviceCode(c.code), c.taken) << c.code;
}

// The last literal is split because the a of ais is a hex digit and would otherwise be read as
// part of the \xa7 escape.
TEST(SystemManager, OnlyPlainShortLanguageTagsBecomeFolders) {
    const struct {
        std::string tag;
        const char* folder;
    } cases[] = {
        {"eng", "eng"},
        {"zh-Hans_CN", "zh-Hans_CN"},
        {"pt-BR", "pt-BR"},
        {"abcdefghijklmnop", "abcdefghijklmnop"},  // 16 bytes: the longest taken
        {"abcdefghijklmnopq", "eng"},
        {"", "eng"},
        {"..", "eng"},
        {"../../etc", "eng"},
        {"en/US", "eng"},
        {"en US", "eng"},
        {"en.US", "eng"},
        {std::string("en\0x", 4), "eng"},
        {"fran\xc3\xa7" "ais", "eng"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemManager::usableLanguageTag(c.tag), c.folder) << c.tag;
}

}  // namespace
