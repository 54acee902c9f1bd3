/*
 * Covers the key store of DataCoder: one file per key in the user data folder, plus an index file
 * whose text lists the keys between slashes, such as "/a/b/". A key's state follows from two
 * facts, whether the index lists it and whether its file can be read, and the tests bring about
 * the combinations by deleting or overwriting files behind the coder's back. Writes enter the key
 * in the index before its value file appears. Removal, listing and repair of a damaged index all
 * have to keep that text form intact.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoderTestFolder.h"
#include "engine/base/Log.h"

namespace {

using coretest::readRaw;
using coretest::writeRaw;

// Wraps the DataIO calls so that tests can store and compare records as plain strings.
class DataCoderKeyStore : public coretest::CoderTest {
protected:
    // The record lives only within this call, while the caller's bytes are still alive.
    bool writeRecord(const std::string& key, const std::string& bytes) {
        DataIO record;
        record.borrow(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return coder->setUserFileDefault(key, record);
    }
    // Gives an empty string when no data came back, so the code is needed to tell why. Building
    // the string from pointer and size keeps zero bytes inside a record.
    std::string readRecord(const std::string& key, int& code) {
        DataIO record;
        code = coder->getUserFileDefault(key, record);
        return record.data ? std::string(reinterpret_cast<char*>(record.data), record.size) : std::string();
    }
};

TEST_F(DataCoderKeyStore, CreationMadeTheUserDataFolderUnderTheWritablePath) {
    EXPECT_EQ(folder, brisk::Files::shared().writablePath() + "userdata/");
    EXPECT_EQ(DataCoder::getInstance(), coder);
}

TEST_F(DataCoderKeyStore, FirstWriteRegistersTheKeyOnce) {
    EXPECT_EQ(coder->checkUserFileDefaultKey("AQ1"), DataCoder::kKeyAbsent);
    ASSERT_TRUE(writeRecord("AQ1", "bytes"));
    EXPECT_EQ(indexText(), "/AQ1/");
    EXPECT_EQ(coder->checkKey("AQ1"), DataCoder::kKeyReady);
    int code = -1;
    EXPECT_EQ(readRecord("AQ1", code), "bytes");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(writeRecord("AQ1", "other"));
    // A second write replaces the value but must not add the key again, which would give
    // "/AQ1/AQ1/".
    EXPECT_EQ(indexText(), "/AQ1/");
    EXPECT_EQ(readRecord("AQ1", code), "other");
    // Every byte of the key file went through the byte table.
    EXPECT_EQ(readRaw(keyFile("AQ1"))[0], DataCoder::m_binEncodeKey[static_cast<unsigned char>('o')]);
}

TEST_F(DataCoderKeyStore, KeysThatShareDigitsAreToldApart) {
    ASSERT_TRUE(writeRecord("AQ12", "x"));
    // Keys match only as a whole between slashes. The index text "/AQ12/" contains both AQ1 and
    // Q12 as plain substrings, yet neither "/AQ1/" nor "/Q12/".
    EXPECT_EQ(coder->checkUserFileDefaultKey("AQ1"), DataCoder::kKeyAbsent);
    EXPECT_EQ(coder->checkUserFileDefaultKey("Q12"), DataCoder::kKeyAbsent);
    EXPECT_EQ(coder->checkUserFileDefaultKey("AQ12"), DataCoder::kKeyReady);
}

TEST_F(DataCoderKeyStore, StatesAfterFilesAreLostByHand) {
    ASSERT_TRUE(writeRecord("a", "1"));
    ASSERT_TRUE(writeRecord("b", "2"));
    brisk::Files::shared().removeFile(keyFile("a"));
    // The index still lists the key, so losing its file is reported differently from a key that
    // was never stored.
    EXPECT_EQ(coder->checkUserFileDefaultKey("a"), DataCoder::kKeyFileMissing);
    int code = -1;
    EXPECT_EQ(readRecord("a", code), "");
    EXPECT_EQ(code, DataCoder::kKeyFileMissing);

    // A missing index is not rebuilt from the key files, unlike a damaged one. The file of b
    // stays, but b counts as not indexed until it is written again.
    brisk::Files::shared().removeFile(indexFile());
    EXPECT_EQ(coder->checkUserFileDefaultKey("b"), DataCoder::kKeyNotIndexed);
    DataIO untouched;
    untouched.allocate(2);
    EXPECT_EQ(coder->getUserFileDefault("b", untouched), DataCoder::kKeyNotIndexed);
    EXPECT_EQ(untouched.size, 2u) << "a reader that does not read leaves the buffer";
    ASSERT_TRUE(writeRecord("b", "3"));
    EXPECT_EQ(coder->checkUserFileDefaultKey("b"), DataCoder::kKeyReady);
    EXPECT_EQ(indexText(), "/b/");

    // The key is indexed and its file exists, but zero bytes count as a failed read, so the answer
    // equals that of a missing file.
    writeRaw(keyFile("b"), {});
    EXPECT_EQ(readRecord("b", code), "");
    EXPECT_EQ(code, DataCoder::kKeyFileMissing) << "an empty record file is unreadable";
}

TEST_F(DataCoderKeyStore, RemovingKeysKeepsTheIndexShape) {
    struct Case {
        const char* removed;
        // Expected index text after the removal. The cases take out the first, middle and last
        // key, and one that was never listed.
        const char* index;
    } cases[] = {{"a", "/b/c/"}, {"b", "/a/c/"}, {"c", "/a/b/"}, {"zz", "/a/b/c/"}};
    for (const Case& c : cases) {
        coder->removeAllKeys();
        for (const char* key : {"a", "b", "c"}) ASSERT_TRUE(writeRecord(key, key));
        // This file is made by hand, so zz has a file but no index entry. Removing it must delete
        // the file and leave the three listed keys alone.
        writeRaw(keyFile("zz"), {'z'});
        coder->removeKey(c.removed);
        EXPECT_EQ(indexText(), c.index) << c.removed;
        EXPECT_FALSE(brisk::Files::shared().exists(keyFile(c.removed))) << c.removed;
    }
    coder->removeAllKeys();
    ASSERT_TRUE(writeRecord("only", "1"));
    coder->deleteUserFileDefault("only");
    // With the last key gone a single slash remains and the index file stays, whereas
    // removeAllKeys deletes the index itself.
    EXPECT_EQ(indexText(), "/");
    EXPECT_TRUE(brisk::Files::shared().exists(indexFile()));
}

TEST_F(DataCoderKeyStore, ListingAndRemovingAll) {
    std::vector<std::string> keys = {"stale"};
    // Without an index the list is emptied, so the old entry does not survive.
    coder->getAllKeys(keys);
    EXPECT_TRUE(keys.empty());
    ASSERT_TRUE(writeRecord("a", "1"));
    ASSERT_TRUE(writeRecord("b", "2"));
    coder->getAllKeys(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    coder->removeKey("a");
    coder->removeKey("b");
    coder->getAllKeys(keys);
    EXPECT_TRUE(keys.empty()) << "index text \"/\"";

    ASSERT_TRUE(writeRecord("kept", "1"));
    writeRaw(keyFile("stray"), {'s'});
    coder->removeAllKeys();
    // Only files of listed keys are deleted together with the index, so the stray file has to be
    // put there by hand.
    EXPECT_FALSE(brisk::Files::shared().exists(indexFile()));
    EXPECT_FALSE(brisk::Files::shared().exists(keyFile("kept")));
    EXPECT_TRUE(brisk::Files::shared().exists(keyFile("stray"))) << "files of unindexed keys stay";
}

// A damaged index is never written over: it is kept aside and rebuilt from the key files, so the
// keys stored before stay reachable, also for a caller that writes a new key at once.
TEST_F(DataCoderKeyStore, ADamagedIndexIsKeptAsideAndRebuiltFromTheKeyFiles) {
    ASSERT_TRUE(writeRecord("alpha", "1"));
    ASSERT_TRUE(writeRecord("beta", "2"));
    const std::vector<unsigned char> damaged = {0x13, 0x37, 'x', 0x00, 0x7f, 'q'};
    writeRaw(indexFile(), damaged);
    brisk::LogCapture log;
    // The repair has to happen inside the write, before gamma is added. Otherwise a new index with
    // gamma alone would hide alpha and beta.
    ASSERT_TRUE(writeRecord("gamma", "3"));
    EXPECT_TRUE(log.contains("damaged")) << log.text();
    EXPECT_EQ(readRaw(indexFile() + DataCoder::kDamagedIndexSuffix + "1"), damaged);
    std::vector<std::string> keys;
    coder->getAllKeys(keys);
    // Only the count is checked, so the test does not fix an order for keys recovered from the
    // folder.
    EXPECT_EQ(keys.size(), 3u);
    int code = -1;
    EXPECT_EQ(readRecord("alpha", code), "1");
    EXPECT_EQ(code, DataCoder::kKeyReady);
    EXPECT_EQ(readRecord("beta", code), "2");
    EXPECT_EQ(readRecord("gamma", code), "3");
    // A second damage is kept beside the first.
    writeRaw(indexFile(), {'z'});
    // A mere state check also triggers the repair; no write is needed. The copy kept aside takes
    // the next free number, 2, so the first copy is not overwritten.
    EXPECT_EQ(coder->checkUserFileDefaultKey("beta"), DataCoder::kKeyReady);
    EXPECT_EQ(readRaw(indexFile() + DataCoder::kDamagedIndexSuffix + "1"), damaged);
    EXPECT_EQ(readRaw(indexFile() + DataCoder::kDamagedIndexSuffix + "2"), (std::vector<unsigned char>{'z'}));
}

TEST_F(DataCoderKeyStore, TextValuesAndTheirFallbacks) {
    coder->setUserFileDefault("name", brisk::Value("héllo wörld"));
    brisk::Value out;
    // Two different fallbacks show which path was taken: the first is used for code 1, when the
    // key is unknown, and the second for code 3, when the key is listed but its file cannot be
    // read.
    const brisk::Value absent("absent"), failed("failed");
    EXPECT_EQ(coder->getUserFileDefault("name", out, absent, failed), 0);
    EXPECT_EQ(out.asString(), "héllo wörld");
    const std::vector<unsigned char> raw = readRaw(keyFile("name"));
    // The file holds encoded text, and deepDecodeString alone is enough to recover it.
    EXPECT_EQ(coder->deepDecodeString(std::string(raw.begin(), raw.end())), "héllo wörld");
    EXPECT_NE(std::string(raw.begin(), raw.end()), "héllo wörld");

    EXPECT_EQ(coder->getUserFileDefault("never", out, absent, failed), 1);
    EXPECT_EQ(out.asString(), "absent");
    brisk::Files::shared().removeFile(keyFile("name"));
    EXPECT_EQ(coder->getUserFileDefault("name", out, absent, failed), 3);
    EXPECT_EQ(out.asString(), "failed");
}

TEST_F(DataCoderKeyStore, SaveKeyMakesAnEmptyFileAndKeepsAnExistingOne) {
    coder->saveKey("k");
    EXPECT_EQ(indexText(), "/k/");
    EXPECT_TRUE(readRaw(keyFile("k")).empty());
    EXPECT_TRUE(brisk::Files::shared().exists(keyFile("k")));
    ASSERT_TRUE(writeRecord("k", "data"));
    // Saving an existing key again must not truncate its file; the record written in between is
    // still readable below.
    coder->saveKey("k");
    int code = -1;
    EXPECT_EQ(readRecord("k", code), "data");
}

TEST_F(DataCoderKeyStore, KeysTheIndexCannotHoldAreRefused) {
    brisk::LogCapture log;
    // An empty key or one with a slash would break the text between the separators, and the two
    // dot names stand for folders. The explicit length 8 keeps the zero byte, which a plain
    // literal would cut at "nul".
    for (const std::string& key : {std::string(""), std::string("a/b"), std::string("/"), std::string(".."),
                                   std::string("."), std::string("CHECKD"), std::string("nul\0byte", 8)}) {
        EXPECT_FALSE(writeRecord(key, "x")) << key;
        EXPECT_EQ(coder->getAndCreateUserFileNameByKey(key), "") << key;
        EXPECT_EQ(coder->checkUserFileDefaultKey(key), DataCoder::kKeyAbsent) << key;
        // The results of these calls are not looked at here; the empty folder below proves that
        // none of them left a file.
        coder->setUserFileDefault(key, brisk::Value("text"));
        coder->saveKey(key);
        coder->deleteUserFileDefault(key);
    }
    EXPECT_TRUE(log.contains("DataCoder: refused key"));
    EXPECT_TRUE(folderEntries().empty()) << "nothing was written, the index included";
    ASSERT_TRUE(writeRecord("ok", "1"));
    EXPECT_EQ(indexText(), "/ok/");
}

TEST_F(DataCoderKeyStore, AFailedIndexRewriteKeepsTheOldIndex) {
    ASSERT_TRUE(writeRecord("first", "1"));
    const std::vector<unsigned char> before = readRaw(indexFile());
    // The index is replaced through a temporary file next to it; block that name so the write fails.
    const std::string blocker = indexFile() + ".tmp" + std::to_string(::getpid());
    // A directory under the temporary name cannot be opened as a file. The name must match the one
    // the index writer builds from the process id, or nothing is blocked and the write succeeds.
    ASSERT_TRUE(brisk::Files::shared().createDirectory(blocker));
    EXPECT_FALSE(writeRecord("second", "2"));
    EXPECT_EQ(readRaw(indexFile()), before);
    EXPECT_EQ(coder->checkUserFileDefaultKey("first"), DataCoder::kKeyReady);
    // The index entry comes first, so when it fails the value is not written either, and no file
    // is left that the index does not know.
    EXPECT_FALSE(brisk::Files::shared().exists(keyFile("second"))) << "no value without its index entry";
    brisk::Files::shared().removeDirectory(blocker);
    EXPECT_TRUE(writeRecord("second", "2"));
    EXPECT_EQ(indexText(), "/first/second/");
}

TEST_F(DataCoderKeyStore, TextWriteFailureIsLogged) {
    brisk::LogCapture log;
    // A directory in the place of the key's file makes the value write fail.
    ASSERT_TRUE(brisk::Files::shared().createDirectory(keyFile("blocked")));
    EXPECT_FALSE(coder->setUserFileDefault("blocked", brisk::Value("v")));
    EXPECT_TRUE(log.contains("DataCoder: set encode user file failed!"));
}

}  // namespace
