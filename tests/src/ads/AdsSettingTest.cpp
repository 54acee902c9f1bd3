/*
 * Feeds argument texts to a fresh AdsSetting and compares the resulting table: a line splits at
 * its first colon, so "beta:2:x" gives "2:x", the first of two equal keys wins, and a text without
 * any colon yields nothing.
 */
#include "ads/AdsSetting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::map<std::string, std::string> parsed(const std::string& text) {
    AdsSetting setting;
    // This earlier entry must vanish in each case, even for an empty text.
    setting.extraArgs["old"] = "gone";
    setting.refreshAdsSettingWithExtraArgsStr(text);
    return {setting.extraArgs.begin(), setting.extraArgs.end()};
}

TEST(AdsSetting, ExtraArgumentLines) {
    using Table = std::map<std::string, std::string>;
    const struct {
        const char* text;
        Table expected;
    } cases[] = {
        {"alpha:1\nbeta:2:x\r\n\ngamma", {{"alpha", "1"}, {"beta", "2:x"}, {"gamma", "gamma"}}},
        {"k:a\nk:b", {{"k", "a"}}},
        {"no colon at all", {}},
        {"", {}},
        {":empty key\rv:", {{"", "empty key"}, {"v", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

}  // namespace
