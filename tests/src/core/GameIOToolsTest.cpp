/*
 * Checks how GameIOTools finds files by name and how it reads and writes its two encodings,
 * chained and compressed. Names are looked up in the writable data root before the package, so the
 * tests put different contents in the two places and see which one comes back. Output strings
 * often start as "stale" or "kept", which tells a reader that clears its output from one that
 * leaves it alone. The fixture supplies temporary folders for both places.
 */
#include "core/GameIOTools.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/SecretCodec.h"
#include "platform/SystemManager.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using GameIOToolsTest = testsupport::GameDataRoot;

// The seed travels in the file as one extra byte, so readers are never told it. An empty text
// still gives a file of one byte.
std::string chainedFile(const std::string& text, unsigned char seed = 17) {
    std::vector<std::uint8_t> bytes;
    SecretCodec::encodeChained(text, seed, bytes);
    return {bytes.begin(), bytes.end()};
}

// The string is built from iterators because compressed bytes may include zeros, which would end a
// C string early.
std::string compressedFile(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(SecretCodec::compress(text, bytes));
    return {bytes.begin(), bytes.end()};
}

// The mask drops the file type bits and keeps the permissions. If stat fails, the zeroed struct
// gives mode 0, which matches no expected mode.
unsigned folderMode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST_F(GameIOToolsTest, CreationMakesTheDataRootAndSaveFolderOwnerOnly) {
    EXPECT_EQ(io().getDataRootPath(), writable_.path() + "Data/");
    EXPECT_EQ(folderMode(writable_.path() + "Data"), 0700u);
    EXPECT_EQ(folderMode(writable_.path() + "Data/UserData"), 0700u);
    EXPECT_EQ(io().getDeviceCode(), SystemManager::getInstance()->getDeviceCode());
    EXPECT_FALSE(io().getDeviceCode().empty());

    // A second object finds both folders present and carries on.
    writeData("UserData/Level.sav", "kept");
    GameIOTools::destoryInstance();
    // existing() reports the current object without making one, so null is visible here before
    // io() is used again.
    EXPECT_EQ(GameIOTools::_instance.existing(), nullptr);
    EXPECT_EQ(io().getDataRootPath(), writable_.path() + "Data/");
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "UserData/Level.sav"), "kept");
    EXPECT_EQ(GameIOTools::getInstance(), GameIOTools::_instance.existing());
}

TEST_F(GameIOToolsTest, NamesResolveDataRootFirstThenPackage) {
    const std::string both = writeData("Data/Res/both.res", "d");
    package_.write("Data/Res/both.res", "p");
    package_.write("Data/Res/package.res", "p");
    EXPECT_EQ(io().getCorrectFilePath("Data/Res/both.res"), both);
    // A package hit comes back as the name itself, a data root hit as a full path, and a miss as
    // the empty string.
    EXPECT_EQ(io().getCorrectFilePath("Data/Res/package.res"), "Data/Res/package.res");
    EXPECT_EQ(io().getCorrectFilePath("Data/Res/nowhere.res"), "");
    EXPECT_EQ(io().getCorrectFilePath(""), "");
    EXPECT_EQ(io().getCorrectFilePath(both), both);  // full paths answer for themselves
}

TEST_F(GameIOToolsTest, NamesThatClimbOutOfTheirFolderAreFoundNowhere) {
    // The file really exists where the climbing names lead, so the empty results below come from
    // refusing the name and not from a missing file.
    writable_.write("secret.txt", "s");  // beside the data root
    EXPECT_EQ(io().getCorrectFilePath("../secret.txt"), "");
    EXPECT_EQ(io().getCorrectFilePath("Text/../../secret.txt"), "");
}

TEST_F(GameIOToolsTest, CreateFolderMakesOneLevelAndReportsTheSystemResult) {
    const std::string folder = writable_.path() + "one";
    EXPECT_EQ(GameIOTools::createFolder(folder), 0);
    EXPECT_EQ(folderMode(folder), 0700u);
    EXPECT_EQ(GameIOTools::createFolder(folder), -1);  // exists
    // Missing parents are not created, so callers must make folders from the top down.
    EXPECT_EQ(GameIOTools::createFolder(writable_.path() + "missing/child"), -1);
    io().createFolderInDataRoot("Text");
    EXPECT_EQ(folderMode(dataRoot() + "Text"), 0700u);
}

TEST_F(GameIOToolsTest, EncodedDocumentHidesPlainOneOfTheSameName) {
    package_.write("Data/Static/Pool/Shop.xson", chainedFile(R"({"encoded":true})"));
    package_.write("Data/Static/Pool/Shop.json", R"({"encoded":false})");
    package_.write("Data/Static/Pool/Plain.json", R"({"plain":1})");
    std::string out = "stale";
    // The name has no extension: the reader tries .xson and .json itself, and the encoded one
    // wins.
    io().readJsonBuffer(out, "Data/Static/Pool/Shop");
    EXPECT_EQ(out, R"({"encoded":true})");
    io().readJsonBuffer(out, "Data/Static/Pool/Plain");
    EXPECT_EQ(out, R"({"plain":1})");
    io().readJsonBuffer(out, "Data/Static/Pool/Missing");
    // The previous text was still in out, so a missing document has to clear it.
    EXPECT_EQ(out, "");

    // One written into the data root hides the package's.
    writeData("Data/Static/Pool/Plain.xson", chainedFile(R"({"plain":2})", 250));
    io().readJsonBuffer(out, "Data/Static/Pool/Plain");
    // The package's copy says 1, so 2 can come from nowhere but the data root. Seed 250 in place
    // of 17 also shows that the seed is taken from the file.
    EXPECT_EQ(out, R"({"plain":2})");
}

// The chained encoding has no check of its own: a damaged document reads as a text that the caller's
// JSON parse refuses (or as the empty text), never as a crash.
TEST_F(GameIOToolsTest, BadDocumentsReadAsEmptyOrUnparsableText) {
    const std::string good = chainedFile(R"({"pool":[{"id":1,"name":"ball"},{"id":2,"name":"heart"}]})");
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x08);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty file", ""},
                 {"seed only", chainedFile("")},
                 {"truncated", good.substr(0, good.size() / 2)},
                 {"flipped byte", flipped},
                 {"plain JSON stored as encoded", R"({"pool":[]})"}};
    for (const auto& c : cases) {
        package_.write("Doc/bad.xson", c.bytes);
        // A reader that fell back to this plain file would return valid JSON and fail the check
        // below.
        package_.write("Doc/bad.json", R"({"plain":"hidden by the encoded file"})");
        std::string out = "stale";
        io().readJsonBuffer(out, "Doc/bad");
        rapidjson::Document document;
        // The length is passed because damaged text may contain zero bytes.
        document.Parse(out.data(), out.size());
        EXPECT_TRUE(out.empty() || document.HasParseError()) << c.name << ": " << out;
    }
    std::string out = "stale";
    io().readJsonBuffer(out, "../Doc/bad");
    EXPECT_EQ(out, "");
}

TEST_F(GameIOToolsTest, ChainedFilesRoundTripThroughTheWriter) {
    const std::string path = dataRoot() + "doc.xson";
    // The two bytes above 0x7f check that text is handled as raw bytes.
    const std::string text = "caf\xc3\xa9 {\"k\":[1,2,3]}";
    ASSERT_TRUE(GameIOTools::writeSecretToFullPath(text, path));
    std::string out = "stale";
    GameIOTools::readSecretFromFullPath(out, path);
    EXPECT_EQ(out, text);
    // One byte is added for the seed: 19 bytes of text make a file of 20.
    EXPECT_EQ(testsupport::TempFolder::read(path).size(), text.size() + 1);

    EXPECT_FALSE(GameIOTools::writeSecretToFullPath(text, dataRoot() + "no/such/folder/doc.xson"));
    GameIOTools::readSecretFromFullPath(out, dataRoot() + "missing.xson");
    EXPECT_EQ(out, "");
    package_.write("pkg.xson", chainedFile("package"));
    GameIOTools::readSecretFromFullPath(out, "pkg.xson");  // full paths only: no package search
    EXPECT_EQ(out, "");

    const std::string bytes = chainedFile("abc");
    GameIOTools::readSecretFromDataBuffer(out, reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<long>(bytes.size()));
    EXPECT_EQ(out, "abc");
    // A null buffer gives the empty text even though the length says 3.
    GameIOTools::readSecretFromDataBuffer(out, nullptr, 3);
    EXPECT_EQ(out, "");
}

TEST_F(GameIOToolsTest, ScriptNamesUseDotsAsFolders) {
    writeData("UIS/menu/shop.xua", chainedFile("script text"));
    writeData("UIS/blank.xua", chainedFile(""));
    std::string out;
    // The dot becomes a folder separator, so "menu.shop" is read from UIS/menu/shop.xua.
    EXPECT_TRUE(io().readSecretScript(out, "menu.shop"));
    EXPECT_EQ(out, "script text");
    // The file is there but decodes to nothing, and that counts as failure just like a missing
    // script.
    EXPECT_FALSE(io().readSecretScript(out, "blank"));
    EXPECT_FALSE(io().readSecretScript(out, "missing"));
}

TEST_F(GameIOToolsTest, CompressedFilesRoundTripAndMissingOnesReadEmpty) {
    const std::string path = dataRoot() + "level.res";
    const std::string text(5000, 'q');
    ASSERT_TRUE(GameIOTools::zipSecretToFullPath(text, path));
    std::string out = "stale";
    GameIOTools::unzipSecretFromFullPath(out, path);
    EXPECT_EQ(out, text);

    GameIOTools::unzipSecretFromFullPath(out, dataRoot() + "missing.res");
    EXPECT_EQ(out, "");
    // Level files are read by package name too.
    package_.write("Data/Res/L1.res", compressedFile("{\"level\":1}"));
    // Unlike readSecretFromFullPath, this reader also finds a file by its package name.
    GameIOTools::unzipSecretFromFullPath(out, "Data/Res/L1.res");
    EXPECT_EQ(out, "{\"level\":1}");

    out = "kept";
    io().unzipSecretFromPath(out, "Data/Res/nowhere.res");
    // A name that resolves nowhere leaves the output alone, while a file that is found but does
    // not unpack empties it, as the last check shows. Callers cannot treat the two failures alike.
    EXPECT_EQ(out, "kept");
    io().unzipSecretFromPath(out, "Data/Res/L1.res");
    EXPECT_EQ(out, "{\"level\":1}");
    package_.write("Data/Res/bad.res", "not compressed");
    io().unzipSecretFromPath(out, "Data/Res/bad.res");
    EXPECT_EQ(out, "");
}

TEST_F(GameIOToolsTest, FailedCompressedWriteKeepsThePreviousFile) {
    const std::string path = dataRoot() + "level.res";
    ASSERT_TRUE(GameIOTools::zipSecretToFullPath("first", path));
    // The writer does not create the missing folder; it reports false, and the earlier file still
    // reads as "first".
    EXPECT_FALSE(GameIOTools::zipSecretToFullPath("second", dataRoot() + "missing-folder/level.res"));
    std::string out;
    GameIOTools::unzipSecretFromFullPath(out, path);
    EXPECT_EQ(out, "first");
}

}  // namespace
