/*
 * Exercises the file side of GameIOTools, with DirDelete beneath it, on real temporary folders:
 * removing trees, making parent folders, unzipping, moving and copying, plus a few string, code
 * and node helpers. The archive tests build their input with writeZip, run unzipFile on it, and
 * then look at the disk for what was written and whether the archive is still there. A successful
 * unzip deletes its archive, while the refused ones checked here keep it. Paths are joined
 * straight onto dataRoot(), which ends in a slash.
 */
#include "core/GameIOTools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/DirDelete.h"
#include "engine/scene/Node.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using GameIOToolsFoldersTest = testsupport::GameDataRoot;
namespace fs = std::filesystem;

// Uses lstat, so a link counts as existing even when its target is gone, and a link left behind by
// a removal would be noticed.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Writes a zip archive whose entries are (name, content); names ending in '/' are folders.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const char* password = nullptr) {
    // APPEND_STATUS_CREATE starts a new archive instead of adding to one already at this path. The
    // ASSERT macros return from the function they stand in, which is why this helper has to return
    // void.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // Negative window bits make zlib write a raw deflate stream without its own header, as zip
        // entries need. The checksum of the content is worked out beforehand only for a password
        // entry, because the encryption header written ahead of the data uses it.
        ASSERT_EQ(zipOpenNewFileInZip3_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          password, password ? crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                                     static_cast<uInt>(content.size()))
                                                             : 0,
                                          0),
                  ZIP_OK);
        // Folder entries come with empty content, as do empty files; they are opened and closed
        // without a write.
        if (!content.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// is_dir has three answers, not a yes or no: 0 for a folder, 1 for something else that exists, -1
// for nothing there. A test for truth would read a folder as false.
TEST_F(GameIOToolsFoldersTest, IsDirTellsFoldersFromFilesLinksAndMissingPaths) {
    const std::string file = writeData("a/file.txt", "x");
    ASSERT_EQ(::symlink((dataRoot() + "a").c_str(), (dataRoot() + "link").c_str()), 0);
    EXPECT_EQ(DirDelete::is_dir((dataRoot() + "a").c_str()), 0);
    EXPECT_EQ(DirDelete::is_dir(file.c_str()), 1);
    EXPECT_EQ(DirDelete::is_dir((dataRoot() + "link").c_str()), 1);  // a link to a folder is not a folder
    EXPECT_EQ(DirDelete::is_dir((dataRoot() + "missing").c_str()), -1);
}

TEST_F(GameIOToolsFoldersTest, RemovingAFolderTakesItsTreeButNeverFollowsLinks) {
    testsupport::TempFolder outside;
    const std::string kept = outside.write("keep/precious.txt", "do not touch");
    writeData("tree/one.txt", "1");
    writeData("tree/deep/er/two.txt", "2");
    // One link points at a folder and the other at a file, both outside the tree. Removal has to
    // unlink them as plain entries; stepping into outlink would delete precious.txt.
    ASSERT_EQ(::symlink((outside.path() + "keep").c_str(), (dataRoot() + "tree/deep/outlink").c_str()), 0);
    ASSERT_EQ(::symlink(kept.c_str(), (dataRoot() + "tree/filelink").c_str()), 0);

    EXPECT_EQ(GameIOTools::removeFolder(dataRoot() + "tree"), 0);
    EXPECT_FALSE(exists(dataRoot() + "tree"));
    EXPECT_EQ(testsupport::TempFolder::read(kept), "do not touch");
}

// Given a link as its starting point, delete_dir refuses with -1 and leaves both the link and its
// target. That differs from a link met inside a tree, which goes away together with the tree.
TEST_F(GameIOToolsFoldersTest, RemovingAMissingFolderOrALinkFailsAndRemovesNothing) {
    testsupport::TempFolder outside;
    outside.write("inner/x.txt", "x");
    ASSERT_EQ(::symlink((outside.path() + "inner").c_str(), (dataRoot() + "link").c_str()), 0);
    EXPECT_EQ(DirDelete::delete_dir((dataRoot() + "missing").c_str()), -1);
    EXPECT_EQ(DirDelete::delete_dir((dataRoot() + "link").c_str()), -1);
    EXPECT_TRUE(exists(outside.path() + "inner/x.txt"));
    EXPECT_TRUE(exists(dataRoot() + "link"));
}

TEST_F(GameIOToolsFoldersTest, RemovingReachesEntriesWhosePathsExceedTheOldBuffer) {
    // Twelve parts of 40 letters, each behind a slash, add 12 * 41 = 492 characters to the 4 of
    // "long", so the path is 496 long before the data root is put in front. Each single name stays
    // well within the usual limit of 255; it is the whole path that is long.
    std::string deep = "long";
    for (int i = 0; i < 12; ++i) deep += "/" + std::string(40, static_cast<char>('a' + i));
    writeData(deep + "/leaf.txt", "leaf");
    ASSERT_GT((dataRoot() + deep).size(), 400u);
    io().removeFolderInDataRoot("long");
    EXPECT_FALSE(exists(dataRoot() + "long"));
}

// A prefix ends before each slash, so "a/b/" yields "a" and "a/b" while "plain" yields nothing.
// The leading slash of "/root/x" gives no empty prefix.
TEST_F(GameIOToolsFoldersTest, ParentFolderPrefixes) {
    const struct {
        const char* path;
        std::vector<std::string> prefixes;
    } cases[] = {
        {"a/b/c.txt", {"a", "a/b"}},
        {"plain", {}},
        {"/root/x", {"/root"}},
        {"a/b/", {"a", "a/b"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Starting from a filled vector shows that the call replaces the old contents instead of
        // adding to them.
        std::vector<std::string> out{"stale"};
        io().getFoldersFromPath(c.path, out);
        EXPECT_EQ(out, c.prefixes) << c.path;
    }
    // The part after the last slash is taken as a file name: x, x/y and x/y/z are made, file.bin
    // is not.
    io().cheateAllNeededFolders("x/y/z/file.bin");
    EXPECT_EQ(DirDelete::is_dir((dataRoot() + "x/y/z").c_str()), 0);
    EXPECT_FALSE(exists(dataRoot() + "x/y/z/file.bin"));
}

TEST_F(GameIOToolsFoldersTest, UnzipExtractsFoldersAndFilesThenDeletesTheArchive) {
    // "maps/" is listed before the file inside it, which the extraction relies on; the test for
    // unlisted folders below shows the refusal otherwise.
    writeZip(dataRoot() + "pack.zip", {{"maps/", ""}, {"maps/one.txt", "first map"}, {"top.bin", std::string(5000, 'z')}});
    // out/here/ does not exist yet, so the call also has to make the target folder and its parent.
    ASSERT_TRUE(io().unzipFile("pack.zip", "out/here/", ""));
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "out/here/maps/one.txt"), "first map");
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "out/here/top.bin"), std::string(5000, 'z'));
    EXPECT_FALSE(exists(dataRoot() + "pack.zip"));
}

// Debian's zip reader is built without decryption, so a password entry either opens and reads back whole
// or is refused before its file is made; it never leaves a half-written or garbled file.
TEST_F(GameIOToolsFoldersTest, UnzipWithPasswordReadsWholeOrFailsCleanly) {
    writeZip(dataRoot() + "locked.zip", {{"secret.txt", "hidden words"}}, "pw");
    // Both outcomes are accepted, but each has its own rule: success means the full text came
    // back, failure means no output file and the archive still in place.
    if (io().unzipFile("locked.zip", "open/", "pw")) {
        EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "open/secret.txt"), "hidden words");
    } else {
        EXPECT_FALSE(exists(dataRoot() + "open/secret.txt"));
        EXPECT_TRUE(exists(dataRoot() + "locked.zip"));
    }
}

TEST_F(GameIOToolsFoldersTest, UnzipOfAnEmptyArchiveDeletesItAndSucceeds) {
    writeZip(dataRoot() + "empty.zip", {});
    EXPECT_TRUE(io().unzipFile("empty.zip", "e/", ""));
    EXPECT_FALSE(exists(dataRoot() + "empty.zip"));
    // The target folder is made even though there was no entry to put in it.
    EXPECT_EQ(DirDelete::is_dir((dataRoot() + "e").c_str()), 0);
}

TEST_F(GameIOToolsFoldersTest, UnzipFailsForMissingArchivesAndUnlistedFolders) {
    EXPECT_FALSE(io().unzipFile("none.zip", "t/", ""));
    writeZip(dataRoot() + "nofolder.zip", {{"sub/file.txt", "x"}});  // "sub/" is not listed first
    // The target is t/, yet t/sub/ is not made on the entry's behalf, so its file cannot be
    // created and the call fails. The archive has to survive that.
    EXPECT_FALSE(io().unzipFile("nofolder.zip", "t/", ""));
    EXPECT_TRUE(exists(dataRoot() + "nofolder.zip"));
}

TEST_F(GameIOToolsFoldersTest, UnzipRefusesEntriesThatWouldLeaveTheTargetAndWritesNothing) {
    // 300 characters are more than the 255 that common file systems allow for one name.
    const std::string longName(300, 'n');
    // Seen from target/, "../escaped.txt" and "ok/../../escaped.txt" both resolve to escaped.txt
    // in the data root: ok/ goes one level down and the two ".." go two up. The absolute case
    // names that same file directly.
    const struct {
        const char* label;
        std::string badName;
    } cases[] = {
        {"parent", "../escaped.txt"},
        {"nested parent", "ok/../../escaped.txt"},
        {"absolute", dataRoot() + "escaped.txt"},
        {"backslash parent", "..\\escaped.txt"},
        {"too long", longName},
    };
    for (const auto& c : cases) {
        // The harmless entry comes first on purpose. Checking names one at a time during
        // extraction would already have written fine.txt by the time the bad one was reached.
        writeZip(dataRoot() + "evil.zip", {{"fine.txt", "fine"}, {c.badName, "bad"}});
        EXPECT_FALSE(io().unzipFile("evil.zip", "target/", "")) << c.label;
        EXPECT_FALSE(exists(dataRoot() + "target/fine.txt")) << c.label;  // refused before anything is written
        EXPECT_FALSE(exists(dataRoot() + "escaped.txt")) << c.label;
        EXPECT_FALSE(exists(writable_.path() + "escaped.txt")) << c.label;
        EXPECT_TRUE(exists(dataRoot() + "evil.zip")) << c.label;
        // A refused archive stays on disk, so the loop removes it before the next case builds its
        // own under the same name.
        std::remove((dataRoot() + "evil.zip").c_str());
    }
}

// The folder and the archive name come from callers that may pass on outside names: neither may
// climb out of the data root, and nothing (no folder either) is made on the way.
TEST_F(GameIOToolsFoldersTest, UnzipRefusesAFolderOrArchiveThatLeavesTheDataRoot) {
    writeZip(dataRoot() + "pack.zip", {{"x.txt", "x"}});
    // The data root ends in a slash, so the first parent_path() strips just that slash and the
    // second goes up a level: "/w/Data/" becomes "/w/Data", then "/w". "ok/../../climbed/" would
    // end up there.
    const std::string above = fs::path(dataRoot()).parent_path().parent_path().string() + "/";
    EXPECT_FALSE(io().unzipFile("pack.zip", "../../climbed/", ""));
    EXPECT_FALSE(io().unzipFile("pack.zip", "ok/../../climbed/", ""));
    EXPECT_FALSE(exists(above + "climbed"));
    EXPECT_FALSE(exists(fs::path(dataRoot()).parent_path().string() + "/climbed"));
    EXPECT_TRUE(exists(dataRoot() + "pack.zip"));
    testsupport::TempFolder outside;
    writeZip(outside.file("theirs.zip"), {{"y.txt", "y"}});
    // Going up from the file system's root stays at the root, so a long enough run of ".."
    // followed by an absolute path reaches that path from a deep folder.
    const std::string climbing = "../../../../../../../../../.." + outside.file("theirs.zip");
    EXPECT_FALSE(io().unzipFile(climbing, "in/", ""));
    EXPECT_TRUE(exists(outside.file("theirs.zip"))) << "an archive outside the root is neither read nor deleted";
    EXPECT_FALSE(exists(dataRoot() + "in/y.txt"));
}

// A zip bomb: a small archive whose entries inflate far beyond what the game takes. The bytes that
// really come out are counted against a cap per entry and one for the whole archive; at the cap the
// extraction stops and removes what it wrote.
TEST_F(GameIOToolsFoldersTest, UnzipStopsAtTheSizeCapsAndRemovesWhatItWrote) {
    // A single byte past the entry cap, the smallest size that has to be refused.
    const std::size_t overEntry = static_cast<std::size_t>(GameIOTools::kMaxUnzipEntryBytes) + 1;
    // Three entries of a third of the total plus 1024 bytes exceed the total by about 3 KB even
    // after the division rounds down, so the sum is what goes over.
    const std::size_t third = static_cast<std::size_t>(GameIOTools::kMaxUnzipTotalBytes / 3) + 1024;
    const struct {
        const char* label;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"one entry over its cap", {{"small.txt", "fine"}, {"deep/", ""}, {"deep/bomb.bin", std::string(overEntry, '\0')}}},
        {"entries over the total", {{"a.bin", std::string(third, '\0')}, {"b.bin", std::string(third, '\0')},
                                    {"c.bin", std::string(third, '\0')}}},
    };
    for (const auto& c : cases) {
        writeZip(dataRoot() + "bomb.zip", c.entries);
        // Long runs of zero bytes deflate at roughly a thousand to one, so the archive stays under
        // 1 MiB. Its size on disk therefore says little about what comes out.
        ASSERT_LT(fs::file_size(dataRoot() + "bomb.zip"), 1u << 20) << c.label;
        EXPECT_FALSE(io().unzipFile("bomb.zip", "unpacked/", "")) << c.label;
        // Covers the entries finished before the cap was hit too, such as small.txt and the folder
        // deep/, not just the one that was cut off.
        for (const auto& entry : c.entries) {
            EXPECT_FALSE(exists(dataRoot() + "unpacked/" + entry.first)) << c.label << ": " << entry.first;
        }
        EXPECT_TRUE(exists(dataRoot() + "bomb.zip")) << c.label;
        std::remove((dataRoot() + "bomb.zip").c_str());
    }
    // Just under both caps the archive is taken.
    writeZip(dataRoot() + "big.zip", {{"whole.bin", std::string(static_cast<std::size_t>(GameIOTools::kMaxUnzipEntryBytes), 'w')}});
    // whole.bin holds exactly kMaxUnzipEntryBytes, so the cap itself is still allowed and refusal
    // starts one byte later.
    EXPECT_TRUE(io().unzipFile("big.zip", "unpacked/", ""));
    EXPECT_EQ(fs::file_size(dataRoot() + "unpacked/whole.bin"), GameIOTools::kMaxUnzipEntryBytes);
}

TEST_F(GameIOToolsFoldersTest, UnzipDoesNotWriteThroughALinkInTheTarget) {
    testsupport::TempFolder outside;
    fs::create_directories(dataRoot() + "target");
    // The link stands where the archive expects its own folder "sub/". Accepting it as that folder
    // would put x.txt into the outside folder.
    ASSERT_EQ(::symlink(outside.path().c_str(), (dataRoot() + "target/sub").c_str()), 0);
    writeZip(dataRoot() + "link.zip", {{"sub/", ""}, {"sub/x.txt", "x"}});
    EXPECT_FALSE(io().unzipFile("link.zip", "target/", ""));
    EXPECT_FALSE(exists(outside.path() + "x.txt"));
}

TEST_F(GameIOToolsFoldersTest, MoveCopiesThenRemovesTheSource) {
    const std::string from = writeData("from.bin", std::string(200000, 'm'));
    ASSERT_TRUE(io().moveFile(from, dataRoot() + "to.bin"));
    EXPECT_FALSE(exists(from));
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "to.bin"), std::string(200000, 'm'));
}

TEST_F(GameIOToolsFoldersTest, MoveKeepsTheSourceWhenTheCopyCannotBeMade) {
    const std::string from = writeData("from.txt", "keep me");
    // Two different failures: first the target's folder is missing, then the source is. The second
    // must not leave an empty to.txt behind.
    EXPECT_FALSE(io().moveFile(from, dataRoot() + "no/such/folder/to.txt"));
    EXPECT_FALSE(io().moveFile(dataRoot() + "missing.txt", dataRoot() + "to.txt"));
    EXPECT_FALSE(exists(dataRoot() + "to.txt"));
    // A target on a full device: the copy comes out short, so the source stays.
    if (exists("/dev/full")) {
        // On Linux, writes to /dev/full fail with "no space left" although opening it works, so
        // this reaches the failure after the target has been opened. The device is not present on
        // every system, hence the check around it.
        EXPECT_FALSE(io().moveFile(from, "/dev/full"));
    }
    EXPECT_EQ(testsupport::TempFolder::read(from), "keep me");
    // Moving a file onto itself must not empty it.
    EXPECT_TRUE(io().moveFile(from, from));
    EXPECT_EQ(testsupport::TempFolder::read(from), "keep me");
}

TEST_F(GameIOToolsFoldersTest, CopyToDataRootReadsThePackageAndReportsWrittenBytes) {
    package_.write("pkg/asset.txt", "from the package");
    EXPECT_TRUE(io().copyFileToDataRoot("pkg/asset.txt", "copied.txt"));
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + "copied.txt"), "from the package");
    package_.write("empty.txt", "");
    // The result tells whether bytes were written, so copying an empty file gives false although
    // the copy is made. False alone does not mean the target is absent.
    EXPECT_FALSE(io().copyFileToDataRoot("empty.txt", "empty-copy.txt"));
    EXPECT_TRUE(exists(dataRoot() + "empty-copy.txt"));
    // A source that is not there makes no file at all.
    EXPECT_FALSE(io().copyFileToDataRoot("pkg/missing.txt", "missing-copy.txt"));
    EXPECT_FALSE(exists(dataRoot() + "missing-copy.txt"));
}

TEST_F(GameIOToolsFoldersTest, RawBuffersRoundTripAndMissingFilesReadEmpty) {
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The four bytes are a, 0, b and 0xff.
    const std::string bytes("a\0b\xff", 4);
    GameIOTools::writeBufferToFullPath(bytes, dataRoot() + "raw.bin");
    std::string out = "stale";
    GameIOTools::readBufferFromFullPath(out, dataRoot() + "raw.bin");
    EXPECT_EQ(out, bytes);
    // A failed read empties the output instead of leaving the bytes of the previous read in it.
    GameIOTools::readBufferFromFullPath(out, dataRoot() + "missing.bin");
    EXPECT_EQ(out, "");
    GameIOTools::writeBufferToFullPath("x", dataRoot() + "no/folder/raw.bin");  // silently nothing
    EXPECT_FALSE(exists(dataRoot() + "no"));
}

TEST_F(GameIOToolsFoldersTest, CutStringDropsEmptyPiecesAndIgnoredCharacters) {
    std::vector<std::string> out{"stale"};
    // Splitting at ';' gives "", "a b", "", "c d e" and "". The blanks are ignored characters, so
    // the middle pieces become "ab" and "cde", and the empty ones are dropped.
    GameIOTools::cutStringByFlag(";a b;;c d e;", out, ';', " ");
    EXPECT_EQ(out, (std::vector<std::string>{"ab", "cde"}));
    GameIOTools::cutStringByFlag("", out, ';', "");
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(GameIOTools::isCharInStr('b', "abc"));
    EXPECT_FALSE(GameIOTools::isCharInStr('z', "abc"));
}

TEST_F(GameIOToolsFoldersTest, IdentifyCodeIsRandomSymbolsBeforeTheTimeInBase36) {
    const std::string timeOnly = io().createIdentifyCode(0);
    ASSERT_EQ(timeOnly.size(), 8u);  // milliseconds since 1970 take 8 base-36 digits for centuries
    unsigned long long decoded = std::stoull(timeOnly, nullptr, 36);
    const unsigned long long nowMs = static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // The code was made before nowMs was taken, so its time cannot be later; the lower bound
    // leaves a minute for a slow machine.
    EXPECT_LE(decoded, nowMs);
    EXPECT_GT(decoded + 60000, nowMs);

    const std::string padded = io().createIdentifyCode(20);
    ASSERT_EQ(padded.size(), 20u);
    for (char c : padded) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << c;
    // Of the 20 symbols the last 8 are the time, so the first 20 - 8 = 12 are the random ones and
    // are skipped.
    const unsigned long long paddedTime = std::stoull(padded.substr(12), nullptr, 36);
    EXPECT_GE(paddedTime, decoded);
    EXPECT_LT(paddedTime, decoded + 60000);
}

TEST_F(GameIOToolsFoldersTest, LoopClearChildEmptiesTheWholeSubtree) {
    // The Retained holders keep the three nodes alive once they are taken out of the tree, so they
    // can still be asked about children and parent afterwards.
    brisk::Retained<brisk::Node> root(brisk::Node::create());
    brisk::Retained<brisk::Node> child(brisk::Node::create());
    brisk::Retained<brisk::Node> grandchild(brisk::Node::create());
    root->addChild(child.get());
    child->addChild(grandchild.get());
    GameIOTools::loopClearChild(root.get());
    EXPECT_EQ(root->childCount(), 0u);
    EXPECT_EQ(child->childCount(), 0u);
    EXPECT_EQ(grandchild->parent(), nullptr);
    GameIOTools::loopClearChild(nullptr);
    io().logEvent("no host here");  // without a JVM nothing happens
    std::vector<std::string> untouched{"kept"};
    GameIOTools::findFiles(dataRoot(), untouched);
    // findFiles leaves the vector as it was, even for a folder that exists; unlike
    // getFoldersFromPath it does not clear its output first.
    EXPECT_EQ(untouched, std::vector<std::string>{"kept"});
}

}  // namespace
