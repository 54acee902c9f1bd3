/*
 * Checks that a level save survives the round trip through writeSavingData and readSavingData, and
 * that a failed read or write leaves the old file as it was. The tests share one path,
 * UserData/Level.sav under the fixture's data root: some let the game write it, others place
 * prepared bytes there and then read. The prepared bytes come from the same encoder and compressor
 * as the game's files, so a case can differ from a good save in one detail. Folder listings and
 * raw byte comparisons then show what is left on disk.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "core/DataCoder.h"
#include "core/GameIOTools.h"
#include "core/SaveFileFormat.h"
#include "core/SecretCodec.h"
#include "engine/platform/Files.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

class GameIOToolsSaveTest : public testsupport::GameDataRoot {
protected:
    // Parse errors are not checked here, so a literal must be valid JSON. Parse copies the
    // strings, so the result does not depend on the text passed in.
    static rapidjson::Document document(const char* json) {
        rapidjson::Document d;
        d.Parse(json);
        return d;
    }
    std::string saveBytes() const { return testsupport::TempFolder::read(dataRoot() + "UserData/Level.sav"); }
    std::string savedText() const {
        std::string text;
        GameIOTools::unzipSecretFromFullPath(text, dataRoot() + "UserData/Level.sav");
        return text;
    }
    // Makes the bytes of a save for a chosen device without writing a file. The check is EXPECT
    // because gtest's ASSERT macros need a function that returns void.
    std::string saveOf(const std::string& json, const std::string& device) const {
        auto d = document(json.c_str());
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(SaveFileFormat::encode(d, device, bytes));
        return bytesText(bytes);
    }
    // Packs text without adding a device, so a case can unpack well and still fail on what is
    // inside.
    static std::string compressed(const std::string& text) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(SecretCodec::compress(text, bytes));
        return bytesText(bytes);
    }
};

TEST_F(GameIOToolsSaveTest, SaveReadsBackWithEveryMemberAndTheDeviceLast) {
    auto doc = document(R"({"lastPlay":3,"levels":[{"id":1001,"best":512}],"firstPlay":false})");
    ASSERT_TRUE(io().writeSavingData("Level", doc));
    // The members keep their order and the device is appended last. The code is pasted in
    // unescaped, so the comparison needs a code without quotes or backslashes.
    EXPECT_EQ(savedText(), R"({"lastPlay":3,"levels":[{"id":1001,"best":512}],"firstPlay":false,"user device":")" +
                               io().getDeviceCode() + "\"}");
    rapidjson::Document back;
    ASSERT_TRUE(io().readSavingData("Level", back));
    EXPECT_EQ(back["levels"][0]["best"].GetInt(), 512);
    EXPECT_EQ(back["user device"].GetString(), io().getDeviceCode());
}

TEST_F(GameIOToolsSaveTest, SecondSaveReplacesTheFirstAndLeavesNoTemporaryFiles) {
    auto first = document(R"({"n":1})");
    auto second = document(R"({"n":2})");
    ASSERT_TRUE(io().writeSavingData("Level", first));
    ASSERT_TRUE(io().writeSavingData("Level", second));
    rapidjson::Document back;
    ASSERT_TRUE(io().readSavingData("Level", back));
    EXPECT_EQ(back["n"].GetInt(), 2);
    std::vector<std::string> names;
    ASSERT_TRUE(brisk::Files::shared().listFolder(dataRoot() + "UserData", names));
    // The whole listing is compared, so a leftover temporary would show up as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"Level.sav"});
}

TEST_F(GameIOToolsSaveTest, SaveFromAnotherDeviceIsRefusedUntilReplaced) {
    writeData("UserData/Level.sav", saveOf(R"({"n":1})", "another-device"));
    rapidjson::Document back;
    EXPECT_FALSE(io().readSavingData("Level", back));
    auto mine = document(R"({"n":2})");
    // A foreign save blocks reading but not writing. The new file carries this device's code and
    // can be read again.
    ASSERT_TRUE(io().writeSavingData("Level", mine));
    EXPECT_TRUE(io().readSavingData("Level", back));
}

TEST_F(GameIOToolsSaveTest, BadSaveFilesReadFalseAndStayOnDisk) {
    const std::string good = saveOf(R"({"n":1,"name":"player"})", io().getDeviceCode());
    std::string flipped = good;
    // The mask is not zero, so the byte is sure to change.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x21);
    // The rows run from damaged or uncompressed bytes, through text that is no usable object, to
    // objects whose device is missing, of the wrong type or another one.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"flipped byte", flipped},
        {"plain JSON", R"({"n":1,"user device":"x"})"},
        {"not JSON inside", compressed("n=1")},
        {"array", compressed(R"([1,2])")},
        {"empty object", compressed("{}")},
        {"device is a number", compressed(R"({"n":1,"user device":14})")},
        {"no device", compressed(R"({"n":1})")},
        {"another device", saveOf(R"({"n":1})", "another-device")},
    };
    for (const auto& c : cases) {
        writeData("UserData/Level.sav", c.bytes);
        rapidjson::Document back;
        EXPECT_FALSE(io().readSavingData("Level", back)) << c.name;
        EXPECT_EQ(saveBytes(), c.bytes) << c.name << ": a failed read must not touch the file";
    }
}

TEST_F(GameIOToolsSaveTest, TemporariesOfWritesCutOffByACrashAreRemovedAtStart) {
    auto doc = document(R"({"n":1})");
    ASSERT_TRUE(io().writeSavingData("Level", doc));
    // A temporary is recognised by .tmp followed by digits up to the end of the name. The first
    // two match and must go; .tmp alone, .tmpx and other.txt do not match and must stay.
    for (const char* name : {"Level.sav.tmp4242", "Property.sav.tmp7", "notes.sav.tmp", "Level.sav.tmpx", "other.txt"})
        writeData(std::string("UserData/") + name, "x");
    // The settings, the key store and the web time leave theirs in the other folders the game writes.
    const std::string writable = brisk::Files::shared().writablePath();
    const std::string userData = writable + DataCoder::kUserDataFolder;
    ASSERT_TRUE(brisk::Files::shared().createDirectory(userData));
    for (const std::string& path : {writable + "settings.plist.tmp31337", userData + "wt.atm.tmp12", userData + "AQ1.tmp99",
                                    dataRoot() + "copy.bin.tmp5"}) {
        ASSERT_TRUE(brisk::Files::shared().writeText(path, "cut off")) << path;
    }
    ASSERT_TRUE(brisk::Files::shared().writeText(userData + "kept.tmpfile", "not ours"));
    // The cleaning belongs to the start of the file layer, so the leftovers have to be in place
    // before it is made again.
    remakeFileLayer();
    std::vector<std::string> names;
    ASSERT_TRUE(brisk::Files::shared().listFolder(dataRoot() + "UserData", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Level.sav", "Level.sav.tmpx", "notes.sav.tmp", "other.txt"}));
    for (const std::string& path : {writable + "settings.plist.tmp31337", userData + "wt.atm.tmp12", userData + "AQ1.tmp99",
                                    dataRoot() + "copy.bin.tmp5"}) {
        EXPECT_FALSE(brisk::Files::shared().exists(path)) << path;
    }
    EXPECT_TRUE(brisk::Files::shared().exists(userData + "kept.tmpfile"));
    rapidjson::Document back;
    EXPECT_TRUE(io().readSavingData("Level", back));
}

// A caller can fill the document with defaults first and keep them when there is no save yet.
TEST_F(GameIOToolsSaveTest, MissingSaveLeavesTheDocumentUntouched) {
    auto doc = document(R"({"defaults":true})");
    EXPECT_FALSE(io().readSavingData("Property", doc));
    EXPECT_TRUE(doc.HasMember("defaults"));
}

TEST_F(GameIOToolsSaveTest, NamesThatAreNotPlainFileNamesAreRefused) {
    auto doc = document(R"({"n":1})");
    for (const char* name : {"", ".", "..", "../Level", "a/b"}) {
        EXPECT_FALSE(io().writeSavingData(name, doc)) << name;
        rapidjson::Document back;
        EXPECT_FALSE(io().readSavingData(name, back)) << name;
    }
    // Seen from UserData, "../Level" would land here, one folder up, had the name been accepted.
    EXPECT_FALSE(brisk::Files::shared().exists(dataRoot() + "Level.sav"));
}

TEST_F(GameIOToolsSaveTest, NonObjectDocumentIsNotSavedAndTheOldFileStays) {
    auto good = document(R"({"n":1})");
    ASSERT_TRUE(io().writeSavingData("Level", good));
    const std::string before = saveBytes();
    // An array has no members, so there is no place for the device entry.
    auto array = document("[1]");
    EXPECT_FALSE(io().writeSavingData("Level", array));
    EXPECT_EQ(saveBytes(), before);
}

// A full disk in the middle of a save: the write fails, false is reported and the old save is whole.
TEST_F(GameIOToolsSaveTest, FullDiskDuringSaveKeepsTheOldSave) {
    auto small = document(R"({"n":1})");
    ASSERT_TRUE(io().writeSavingData("Level", small));
    const std::string before = saveBytes();

    std::string big = R"({"blob":")";
    // The numbers lie below 10007 and come to over 70,000 digits, so even the compressed save is
    // far larger than the 4096 bytes allowed below. The largest product, 19999 * 7919, still fits
    // an int.
    for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919 % 10007);  // barely compressible
    big += "\"}";
    auto large = document(big.c_str());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = ::signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG instead
    rlimit tight = saved;
    // Just the soft limit is lowered. A process may raise it again up to the hard limit without
    // extra rights.
    tight.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked after the limit and the signal handler are restored, because
    // both apply to the whole process, including gtest's own output files.
    const bool written = io().writeSavingData("Level", large);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(saveBytes(), before);
    rapidjson::Document back;
    ASSERT_TRUE(io().readSavingData("Level", back));
    EXPECT_EQ(back["n"].GetInt(), 1);
    std::vector<std::string> names;
    ASSERT_TRUE(brisk::Files::shared().listFolder(dataRoot() + "UserData", names));
    // The partly written temporary must be gone as well, not just the old save intact.
    EXPECT_EQ(names, std::vector<std::string>{"Level.sav"});
}

}  // namespace
