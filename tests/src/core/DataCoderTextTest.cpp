/*
 * Checks the text side of DataCoder: a plain reader and writer, a coded reader with a different
 * position count, line readers, copying, and batch conversion driven by a list file. The character
 * coding depends on position, since each character is encoded as many times as positionRepeatCount
 * gives for its place. The plain form counts line feeds as positions and the coded form does not,
 * so the two agree only up to the first line feed. Relative names are looked up through the search
 * paths, which the fixture points at a package folder of its own.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoderTestFolder.h"

namespace {

using coretest::readRaw;
using coretest::writeRaw;

// Gives each test a private package folder and puts the shared search paths back afterwards.
class DataCoderText : public coretest::CoderTest {
protected:
    // The base class must run first because it provides folder. The search paths belong to the
    // shared Files object, so they are saved before being replaced.
    void SetUp() override {
        CoderTest::SetUp();
        savedSearchPaths = brisk::Files::shared().searchPaths();
        package = folder + "package/";
        ASSERT_TRUE(brisk::Files::shared().createDirectory(package + "tables"));
        brisk::Files::shared().setSearchPaths({package});
    }
    // Without this, later tests in the same process would still look up names in this test's
    // package folder.
    void TearDown() override { brisk::Files::shared().setSearchPaths(savedSearchPaths); }

    // Returns the stored bytes without decoding them, so tests can compare the encoded form.
    std::string text(const std::string& path) const {
        const std::vector<unsigned char> raw = readRaw(path);
        return {raw.begin(), raw.end()};
    }

    std::vector<std::string> savedSearchPaths;
    // Ends with a slash, so names are simply appended to it.
    std::string package;
};

TEST_F(DataCoderText, PlainReaderGivesBackExactlyWhatWasWritten) {
    const std::string original = "line one\nline\ttwo\r\n{\"k\":\"\xc3\xa9\"}\n\n~!";
    const std::string path = folder + "args.server";
    ASSERT_TRUE(coder->writeStringToEncodeFile(path, original, false));
    EXPECT_NE(text(path), original);
    // Encoding maps one byte to one byte and adds nothing, line breaks and the two-byte UTF-8
    // letter included.
    EXPECT_EQ(text(path).size(), original.size());
    for (bool withDeviceCode : {false, true}) {
        std::string read = "stale";
        EXPECT_TRUE(coder->readStringFromEncodeFile(path, read, withDeviceCode, false));
        EXPECT_EQ(read, original);
    }
    std::string read = "stale";
    EXPECT_FALSE(coder->readStringFromEncodeFile(folder + "missing", read, false, false));
    // A failed read also clears the string, so old text cannot pass for a result.
    EXPECT_TRUE(read.empty());
}

TEST_F(DataCoderText, CodedReaderSkipsLineFeedsInTheCount) {
    const std::string noLineFeed = "abcdefghijklmnop";
    // With no line feed in the text both counts are the same, so the coded reader can read what
    // the plain writer wrote.
    ASSERT_TRUE(coder->writeStringToEncodeFile(folder + "flat", noLineFeed, false));
    std::string read;
    EXPECT_TRUE(coder->readStringFromEncodeFile(folder + "flat", read, false, true));
    EXPECT_EQ(read, noLineFeed);

    // Written by the plain writer, the line feed took a position: after it, the coded reader decodes
    // each character with the count of the position before its own.
    const std::string withLineFeed = "abc\ndefg";
    ASSERT_TRUE(coder->writeStringToEncodeFile(folder + "one", withLineFeed, false));
    EXPECT_TRUE(coder->readStringFromEncodeFile(folder + "one", read, false, true));
    ASSERT_EQ(read.size(), withLineFeed.size());
    EXPECT_EQ(read.substr(0, 4), "abc\n");
    const std::string stored = text(folder + "one");
    // Index 4 is the first character after the line feed at index 3. The writer used the count for
    // 4, the coded reader uses the one for 3, so the expected text is worked out by hand and
    // differs from the original wherever those counts lead to different characters.
    for (std::size_t i = 4; i < stored.size(); ++i) {
        char c = stored[i];
        for (int k = DataCoder::positionRepeatCount(i - 1); k > 0; --k) c = coder->decodeChar(c);
        EXPECT_EQ(read[i], c) << i;
    }

    // A coded file: lines encoded on their own, continuing the count, joined by line feeds.
    const std::string first = "{\"a\":", second = "\"b\"}";
    std::string coded;
    for (std::size_t i = 0; i < first.size(); ++i) {
        char c = first[i];
        for (int k = DataCoder::positionRepeatCount(i); k > 0; --k) c = coder->encodeChar(c);
        coded += c;
    }
    coded += '\n';
    for (std::size_t i = 0; i < second.size(); ++i) {
        char c = second[i];
        // The first line has 5 characters, so the second one starts at position 5 although it sits
        // at offset 6 of the file. Counting the line feed here would shift each character of the
        // second line by one position.
        for (int k = DataCoder::positionRepeatCount(first.size() + i); k > 0; --k) c = coder->encodeChar(c);
        coded += c;
    }
    writeRaw(package + "table.xson", {coded.begin(), coded.end()});
    // A bare name is found through the search paths, where the package folder was set.
    EXPECT_TRUE(coder->readStringFromEncodeFile("table.xson", read, false, true));
    EXPECT_EQ(read, first + "\n" + second);
}

TEST_F(DataCoderText, CodedReaderFailsOnAMissingFile) {
    std::string read = "stale";
    EXPECT_FALSE(coder->readStringFromEncodeFile("nowhere.xson", read, false, true));
    EXPECT_FALSE(coder->_readStringFromCodedZipFile(folder + "nowhere", read, false));
    EXPECT_TRUE(read.empty());
    writeRaw(folder + "empty", {});
    // For text an empty file is a success with empty content; only a file that cannot be found is
    // a failure.
    EXPECT_TRUE(coder->_readStringFromCodedZipFile(folder + "empty", read, false)) << "present but empty";
}

TEST_F(DataCoderText, LineReadersDifferOnTheUnclosedLastLine) {
    // The carriage return is stripped, the empty line is skipped, and "b", which has no line feed
    // after it, is dropped, so only "a" remains.
    writeRaw(folder + "plain", {'a', '\r', '\n', '\n', 'b'});
    std::vector<std::string> lines = {"old"};
    coder->readStringLinesFromDecodeFile(folder + "plain", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"a"});
    ASSERT_TRUE(coder->writeStringToEncodeFile(folder + "coded", "a\r\n\nb", false));
    // Written by the plain writer, "b" sits after two line feeds, so decode the letters one by one.
    coder->readStringLinesFromEncodeFile(folder + "coded", lines, false);
    // The coded line reader does keep the unclosed last line. Its text is not compared, because
    // "b" was encoded at position 4 but is decoded with a smaller count after two line feeds.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a");
    coder->readStringLinesFromDecodeFile(folder + "missing", lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DataCoderText, PlainWritersAndCopy) {
    // The text comes first and the path second, the reverse of writeStringToEncodeFile.
    EXPECT_TRUE(coder->writeStringToFile("as it is", folder + "plain.txt"));
    EXPECT_EQ(text(folder + "plain.txt"), "as it is");
    EXPECT_FALSE(coder->writeStringToFile("x", folder + "no/folder/file"));
    writeRaw(package + "source.txt", {'s', 'r', 'c'});
    // The source is looked up through the search paths, while the target is a full path.
    EXPECT_TRUE(coder->copyTextFile("source.txt", folder + "copy.txt"));
    EXPECT_EQ(text(folder + "copy.txt"), "src");
    EXPECT_EQ(coder->readStringFromNonGameResPackFile(folder + "copy.txt"), "src");
    EXPECT_EQ(coder->readStringFromNonGameResPackFile("source.txt"), "") << "no package lookup";
}

TEST_F(DataCoderText, BatchConversionsFollowTheListFile) {
    // Closes each line with a line feed, since an unclosed last line may be dropped by a line
    // reader.
    auto writeList = [&](const std::vector<std::string>& lines) {
        std::string list;
        for (const std::string& line : lines) list += line + "\n";
        writeRaw(package + DataCoder::kBatchListFile, {list.begin(), list.end()});
    };
    writeRaw(folder + "a.txt", {'h', 'i', '!', ' ', 'x', 'y', 'z'});
    // Lines are taken in pairs of source and target. The third line has no partner, so it is
    // ignored and no file comes from it.
    writeList({folder + "a.txt", folder + "a.enc", folder + "unpaired"});
    coder->startEncode();
    std::string decoded;
    ASSERT_TRUE(coder->readStringFromEncodeFile(folder + "a.enc", decoded, false, false));
    EXPECT_EQ(decoded, "hi! xyz");
    EXPECT_FALSE(brisk::Files::shared().exists(folder + "unpaired"));

    writeList({folder + "a.enc", folder + "a.dec", folder + "missing", folder + "from-missing"});
    coder->startDecode();
    EXPECT_EQ(text(folder + "a.dec"), "hi! xyz");
    // A source that cannot be read still produces its target, as an empty file.
    EXPECT_TRUE(brisk::Files::shared().exists(folder + "from-missing"));
    EXPECT_EQ(text(folder + "from-missing"), "");

    writeList({});
    // The earlier target is removed first, so it would appear again if an old list were still in
    // use.
    brisk::Files::shared().removeFile(folder + "a.enc");
    coder->startEncode();
    coder->startDecode();
    EXPECT_FALSE(brisk::Files::shared().exists(folder + "a.enc"));
}

TEST_F(DataCoderText, BatchTargetsCannotLeaveTheWritableFolder) {
    namespace fs = std::filesystem;
    // A folder of no root, which links inside the user data folder lead to.
    char pattern[] = "/tmp/game_tests_outside_XXXXXX";
    // Replaces the X characters in the array itself, so pattern must be a writable array and names
    // the real folder afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string outside = std::string(pattern) + "/";
    fs::create_directories(outside + "sub");
    std::ofstream(outside + "kept.txt") << "kept";
    // These links sit inside the user data folder but lead out of it, so comparing the path text
    // alone would accept them.
    fs::create_symlink(outside, folder + "out");
    fs::create_symlink(outside + "sub", folder + "deep");
    fs::create_symlink(outside + "kept.txt", folder + "kept-link");
    writeRaw(folder + "a.txt", {'a', 'b', 'c'});

    // Each entry leaves in its own way. For "deep/../up-from-link", shortening the text gives a
    // name inside folder, yet the system follows the link first and goes up from outside/sub,
    // which ends in outside.
    const std::vector<std::string> targets = {
        folder + "out/through-link",
        folder + "deep/../up-from-link",
        folder + "../../" + fs::path(pattern).filename().string() + "/climbed",
        outside + "absolute",
        folder + "kept-link",
    };
    std::string list;
    for (const std::string& target : targets) list += folder + "a.txt\n" + target + "\n";
    writeRaw(package + DataCoder::kBatchListFile, {list.begin(), list.end()});
    // Both directions run over the same list, so the limit is checked for encoding and for
    // decoding.
    coder->startEncode();
    coder->startDecode();

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(outside)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the two entries made at the start may be there; one more name would be a target written
    // outside.
    EXPECT_EQ(left, (std::vector<std::string>{"kept.txt", "sub"}));
    EXPECT_TRUE(fs::is_empty(outside + "sub"));
    EXPECT_EQ(text(outside + "kept.txt"), "kept");
    // The link in the target's place is replaced, not written through.
    EXPECT_FALSE(fs::is_symlink(folder + "kept-link"));
    fs::remove_all(outside);
}

}  // namespace
