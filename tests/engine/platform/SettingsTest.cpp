/*
 * Runs the settings store against real files in temporary folders, so what one object flushes is
 * read by another. The tests cover values of the different kinds, a file that cannot be parsed,
 * and the shared instance when the writable path changes. A value reaches the file by flush, which
 * is why the tests call it before they read through a new object or switch folders.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "tests/support/TempFolder.h"

namespace brisk {
namespace {

TEST(Settings, ValuesSurviveAFlushAndReload) {
    testsupport::TempFolder folder;
    {
        Settings settings(folder.file(Settings::kFileName));
        EXPECT_EQ(settings.getInt("AllowPrivacyPolicy", 0), 0);
        settings.setInt("AllowPrivacyPolicy", 1);
        settings.setBool("music", false);
        settings.setFloat("volume", 0.25f);
        // One third has no exact binary or short decimal form, so the file must hold enough digits
        // to restore a double, not just a float.
        settings.setDouble("precise", 1.0 / 3.0);
        settings.setString("language", "deu");
        ASSERT_TRUE(settings.flush());
    }
    Settings reread(folder.file(Settings::kFileName));
    EXPECT_EQ(reread.getInt("AllowPrivacyPolicy", 0), 1);
    // The default is the opposite of the stored value, so a lost entry cannot pass as a stored
    // false.
    EXPECT_FALSE(reread.getBool("music", true));
    EXPECT_FLOAT_EQ(reread.getFloat("volume"), 0.25f);
    EXPECT_DOUBLE_EQ(reread.getDouble("precise"), 1.0 / 3.0);
    EXPECT_EQ(reread.getString("language"), "deu");
    EXPECT_EQ(reread.getString("missing", "fallback"), "fallback");
}

TEST(Settings, CorruptFileGivesDefaultsAndIsKeptAside) {
    testsupport::TempFolder folder;
    // The text stops after a key, with its value and closing tags missing.
    std::string path = folder.write(Settings::kFileName, "<plist><dict><key>a</key>");
    LogCapture log;
    Settings settings(path);
    EXPECT_EQ(settings.getInt("a", 5), 5);
    EXPECT_TRUE(log.contains("unreadable"));
    EXPECT_EQ(testsupport::TempFolder::read(path + ".corrupt-1"), "<plist><dict><key>a</key>");
    settings.setInt("a", 6);
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(Settings(path).getInt("a"), 6);
    // Flushing new settings to the original path must leave the copy set aside as it was.
    EXPECT_EQ(testsupport::TempFolder::read(path + ".corrupt-1"), "<plist><dict><key>a</key>");

    // A second unreadable file is kept too, beside the first.
    folder.write(Settings::kFileName, "second damage");
    EXPECT_EQ(Settings(path).getInt("a", 7), 7);
    EXPECT_EQ(testsupport::TempFolder::read(path + ".corrupt-1"), "<plist><dict><key>a</key>");
    EXPECT_EQ(testsupport::TempFolder::read(path + ".corrupt-2"), "second damage");
}

TEST(Settings, SharedInstanceFollowsTheWritablePath) {
    testsupport::TempFolder a, b;
    std::string saved = Files::shared().writablePath();
    Files::shared().setWritablePath(a.path());
    Settings::shared().setString("k", "in a");
    ASSERT_TRUE(Settings::shared().flush());
    Files::shared().setWritablePath(b.path());
    // The key was set under the first folder only, so the default shows that no value is carried
    // over to the second.
    EXPECT_EQ(Settings::shared().getString("k", "none"), "none");
    Files::shared().setWritablePath(a.path());
    EXPECT_EQ(Settings::shared().getString("k"), "in a");
    // The writable path belongs to the whole process, so later tests need the saved one back.
    Files::shared().setWritablePath(saved);
}

}  // namespace
}  // namespace brisk
