/*
 * Saves values, holders, sets, vectors and maps through the fixture's coder, loads them back and
 * compares the results, and in places the decoded bytes of the key file. Two layouts matter here:
 * int sets and int pair maps end in three trailer bytes that guard the content, while byte-record
 * collections have no guard and are read as far as whole records reach. A load returns a status
 * and hands its data over through an out parameter, so both are checked. Damaged files are made by
 * planting chosen bytes under a key, which bypasses the typed writers but still passes through the
 * normal readers.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CoderTestFolder.h"
#include "core/EncodeNum.h"

namespace {

using Bytes = std::vector<unsigned char>;

class DataCoderValues : public coretest::CoderTest {
protected:
    // Low byte first, whatever the host's byte order: word(9) gives 9, 0, 0, 0 and word(-3 as
    // unsigned) gives 0xFD, 0xFF, 0xFF, 0xFF.
    static Bytes word(std::uint32_t w) {
        return {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w >> 16),
                static_cast<unsigned char>(w >> 24)};
    }
    // Appends the parts in argument order. A bare {0} in a call is a part of one zero byte, which
    // is how the tests spell the end of a text.
    static Bytes join(std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // Adds no terminating zero. Callers append {0} themselves, so a test can also build a text
    // that is never ended.
    static Bytes text(const std::string& t) { return {t.begin(), t.end()}; }
    // Puts raw bytes under a key as the writers would: registered, every byte substituted.
    void plant(const std::string& key, const Bytes& bytes) {
        coder->saveKey(key);
        writeEncodedKeyFile(key, bytes);
    }
};

// A second save under the same key must replace the first. The missing key is loaded into a
// counter that still holds 6, so the 0 afterwards proves that the reader resets its output as well
// as returning 1.
TEST_F(DataCoderValues, QueueCounterRoundTripAndMissingKey) {
    coder->saveValue("AQ3", 5);
    int counter = -1;
    EXPECT_EQ(coder->loadValue("AQ3", &counter), 0);
    EXPECT_EQ(counter, 5);
    coder->saveValue("AQ3", 6);
    EXPECT_EQ(coder->loadValue("AQ3", &counter), 0);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(coder->loadValue("AQ4", &counter), 1);
    EXPECT_EQ(counter, 0);
    // An int is stored as a holder record of three 32-bit words, not as 4 plain bytes. After two
    // saves the size is still 12, so the file was rewritten and not appended to.
    EXPECT_EQ(decodedKeyFile("AQ3").size(), 12u);
}

TEST_F(DataCoderValues, ScalarsRoundTrip) {
    coder->saveValue("bool", true);
    coder->saveValue("float", -2.75f);
    // Does not fit in 32 bits, so a writer or reader that narrowed the value would be caught.
    coder->saveValue("wide", static_cast<std::int64_t>(-5000000000LL));
    // One third has no exact binary form. The exact comparison below therefore holds only if the
    // double comes back bit for bit.
    coder->saveValue("double", 1.0 / 3.0);
    coder->saveValue("text", "x y\nz");
    EncodeNum holder(99);
    coder->saveValue("holder", holder);
    bool flag = false;
    float real = 0;
    std::int64_t wide = 0;
    double precise = 0;
    std::string words;
    EncodeNum loaded;
    EXPECT_EQ(coder->loadValue("bool", &flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(coder->loadValue("float", &real), 0);
    EXPECT_EQ(real, -2.75f);
    EXPECT_EQ(coder->loadValue("wide", &wide), 0);
    EXPECT_EQ(wide, -5000000000LL);
    // 64-bit values are stored as their 8 bytes alone, without the check words that make an int
    // record 12 bytes long.
    EXPECT_EQ(decodedKeyFile("wide").size(), 8u);
    EXPECT_EQ(coder->loadValue("double", &precise), 0);
    EXPECT_EQ(precise, 1.0 / 3.0);
    EXPECT_EQ(coder->loadValue("text", &words), 0);
    EXPECT_EQ(words, "x y\nz");
    EXPECT_EQ(coder->loadValue("holder", &loaded), 0);
    EXPECT_EQ(loaded.get(), 99);
    // The check number travels with the record; loading does not draw a new one.
    EXPECT_EQ(loaded.checkNumber(), holder.checkNumber());
    // The int getter reads the leading number of a stored text and ignores the rest, so "42abc"
    // gives 42. The default of 7 is used only when the key has nothing to read.
    coder->saveValue("number text", "42abc");
    EXPECT_EQ(coder->getUserFileDefaultAsInt("number text", 7), 42);
    EXPECT_EQ(coder->getUserFileDefaultAsInt("nothing", 7), 7);
    EXPECT_EQ(coder->getUserFileDefaultAsString("nothing", "dflt"), "dflt");
    EXPECT_EQ(coder->getUserFileDefaultAsString("text", "dflt"), "x y\nz");
}

// Each output starts with a value other than its default, so a reader that returned 1 without
// touching its output would fail the second half of the test. The holder is the exception and
// keeps its 8.
TEST_F(DataCoderValues, ReadersGiveTheirDefaultsWhenNothingIsRead) {
    int number = 5;
    bool flag = true;
    float real = 1;
    std::int64_t wide = 1;
    double precise = 1;
    std::string words = "old";
    EncodeNum holder(8);
    EXPECT_EQ(coder->loadValue("none", &number), 1);
    EXPECT_EQ(coder->loadValue("none", &flag), 1);
    EXPECT_EQ(coder->loadValue("none", &real), 1);
    EXPECT_EQ(coder->loadValue("none", &wide), 1);
    EXPECT_EQ(coder->loadValue("none", &precise), 1);
    EXPECT_EQ(coder->loadValue("none", &words), 1);
    EXPECT_EQ(coder->loadValue("none", &holder), 1);
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(real, 0);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(precise, 0);
    EXPECT_EQ(words, "");
    EXPECT_EQ(holder.get(), 8) << "a holder is left as it was";
    // This holder has no default key name, so an empty key leaves it nothing to load from.
    EXPECT_EQ(coder->loadValue(std::string(), &holder), 1);
}

TEST_F(DataCoderValues, HolderRecordsOfOtherFormsAndDamage) {
    // An int record is readable as a bool. The load itself succeeds with 0, but the value 2 gives
    // false; the flag starts as true to make that visible.
    coder->saveValue("two", 2);
    bool flag = true;
    EXPECT_EQ(coder->loadValue("two", &flag), 0);
    EXPECT_FALSE(flag) << "only 1 reads as true";

    // The older 11-byte form lacks its first byte, which was 0x50.
    EncodeNum source(0x1234550);
    DataIO record;
    source.exportNumDataIO(record);
    ASSERT_EQ(record.data[0], 0x50);
    // Bytes 1 to 11 of the 12-byte record. The reader has to put 0x50 back in front before the
    // three words can match again.
    plant("old", Bytes(record.data + 1, record.data + 12));
    int number = 0;
    EXPECT_EQ(coder->loadValue("old", &number), 0);
    EXPECT_EQ(number, 0x1234550);

    Bytes flipped(record.data, record.data + 12);
    // Turns the first byte from 0x50 into 0x51. The value word no longer agrees with the check
    // word, so the record is refused.
    flipped[0] ^= 1;
    plant("flipped", flipped);
    // Set to something other than 0 so that the reset on a refused record can be seen.
    number = 3;
    EXPECT_EQ(coder->loadValue("flipped", &number), 1);
    EXPECT_EQ(number, 0);
    // Five bytes match neither the 12-byte record nor the older 11-byte form.
    plant("short", Bytes(5, 1));
    EXPECT_EQ(coder->loadValue("short", &number), 1);
    plant("wide short", Bytes(7, 1));
    std::int64_t wide = 9;
    // A file that exists but is too short gets its own status here, unlike the damaged int records
    // above, which return 1. The output is zeroed all the same.
    EXPECT_EQ(coder->loadValue("wide short", &wide), 3) << "seven bytes cannot hold a 64-bit value";
    EXPECT_EQ(wide, 0);
}

// An empty key makes the holder use its default key name, for writing as well as for loading. The
// name belongs to the holder object and not to the file, so the second holder has to be given it
// too.
TEST_F(DataCoderValues, HolderKeyFallsBackToTheDefaultName) {
    EncodeNum holder(31);
    holder.writeToFileKey("");
    EXPECT_TRUE(folderEntries().empty()) << "no key and no default name: nothing is written";
    holder.setDefaultKeyName("named");
    holder.writeToFileKey("");
    EncodeNum loaded;
    loaded.setDefaultKeyName("named");
    EXPECT_EQ(loaded.loadFromFileKey(""), 0);
    EXPECT_EQ(loaded.get(), 31);
}

TEST_F(DataCoderValues, ChecksummedCollectionsRoundTrip) {
    coder->saveSet("set", {3, 1, 2});
    // A set is written in ascending order, so {3, 1, 2} is stored as 1, 2, 3: three words of 4
    // bytes, then 3 trailer bytes, 15 in all. The size is asserted first because the slice below
    // needs at least 12 bytes.
    const Bytes stored = decodedKeyFile("set");
    ASSERT_EQ(stored.size(), 15u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 12), join({word(1), word(2), word(3)}));
    std::set<int> set;
    EXPECT_EQ(coder->loadSet("set", set), 0);
    EXPECT_EQ(set, (std::set<int>{1, 2, 3}));

    // The repeated 4 checks that a vector keeps its order and its duplicates, which a set would
    // not.
    coder->saveVector("ints", std::vector<int>{4, -4, 4});
    coder->saveVector("floats", std::vector<float>{0.5f, -8.0f});
    coder->saveVector("holders", std::vector<EncodeNum>{EncodeNum(7), EncodeNum(-7)});
    coder->saveMap("ii", std::map<int, int>{{9, 1}, {-3, 2}});
    coder->saveMap("if", std::map<int, float>{{1, 0.25f}});
    coder->saveMap("ih", std::map<int, EncodeNum>{{2, EncodeNum(20)}});
    // Pairs are stored as key word then value word in ascending key order, so -3 comes before 9.
    // Two pairs take 16 bytes and the trailer brings the file to 19.
    const Bytes pairsFile = decodedKeyFile("ii");
    ASSERT_EQ(pairsFile.size(), 19u);
    EXPECT_EQ(Bytes(pairsFile.begin(), pairsFile.begin() + 16),
              join({word(static_cast<std::uint32_t>(-3)), word(2), word(9), word(1)}));

    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<EncodeNum> holders;
    std::map<int, int> ii;
    std::map<int, float> iff;
    std::map<int, EncodeNum> ih;
    EXPECT_EQ(coder->loadVector("ints", ints), 0);
    EXPECT_EQ(ints, (std::vector<int>{4, -4, 4}));
    EXPECT_EQ(coder->loadVector("floats", floats), 0);
    EXPECT_EQ(floats, (std::vector<float>{0.5f, -8.0f}));
    EXPECT_EQ(coder->loadVector("holders", holders), 0);
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[1].get(), -7);
    EXPECT_EQ(coder->loadMap("ii", ii), 0);
    EXPECT_EQ(ii, (std::map<int, int>{{-3, 2}, {9, 1}}));
    EXPECT_EQ(coder->loadMap("if", iff), 0);
    EXPECT_EQ(iff.at(1), 0.25f);
    EXPECT_EQ(coder->loadMap("ih", ih), 0);
    EXPECT_EQ(ih.at(2).get(), 20);
}

TEST_F(DataCoderValues, DamagedChecksummedCollectionsReadAsFailures) {
    coder->saveSet("set", {3, 1, 2});
    Bytes stored = decodedKeyFile("set");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes flipped = stored;
    // Offset 13 is the middle one of the three trailer bytes at 12 to 14, so the ints themselves
    // stay intact and only the check can notice.
    flipped[13] ^= 0x10;
    const std::vector<Case> cases = {
        {"trailer byte changed", flipped},
        {"trailer cut off", Bytes(stored.begin(), stored.begin() + 8)},
        {"cut to 1 mod 4", Bytes(stored.begin(), stored.begin() + 13)},
        {"empty file", {}},
    };
    // A sound file is 4n + 3 bytes long. The 8-byte case leaves remainder 0, the 13-byte case
    // remainder 1, and the empty file has no trailer at all. The set and the map reader must both
    // refuse the same bytes.
    for (const Case& c : cases) {
        plant("bad", c.bytes);
        // Holds an old entry so that clearing on failure is observable; a caller must not mistake
        // stale content for loaded data.
        std::set<int> set = {99};
        EXPECT_EQ(coder->loadSet("bad", set), DataCoder::kKeyFileMissing) << c.what;
        EXPECT_TRUE(set.empty()) << c.what;
        std::map<int, int> pairs = {{1, 1}};
        EXPECT_EQ(coder->loadMap("bad", pairs), DataCoder::kKeyFileMissing) << c.what;
        EXPECT_TRUE(pairs.empty()) << c.what;
    }
    plant("bad", flipped);
    std::set<int> set;
    // The lower-level reader takes the encoded file name instead of the key and reports the damage
    // as -1, which loadSet turns into kKeyFileMissing.
    EXPECT_EQ(coder->readIntSetWithChecksum(coder->encodeFileName("bad"), set), -1);

    // Three ints under a pairs key: the unpaired last one is dropped.
    coder->saveVector("odd", std::vector<int>{1, 10, 2});
    std::map<int, int> pairs;
    EXPECT_EQ(coder->loadMap("odd", pairs), 0);
    EXPECT_EQ(pairs, (std::map<int, int>{{1, 10}}));
    // A key that was never saved also empties the vector passed in.
    std::vector<int> none = {5};
    EXPECT_EQ(coder->loadVector("never", none), 1);
    EXPECT_TRUE(none.empty());
}

TEST_F(DataCoderValues, ByteRecordCollectionsRoundTrip) {
    coder->saveVector("wides", std::vector<std::int64_t>{1, -1, 1LL << 40});
    coder->saveVector("doubles", std::vector<double>{0.1, -2.5});
    coder->saveVector("texts", std::vector<std::string>{"", "a"});
    // Each text is ended by a zero byte, so the empty text is that byte alone and the file is 3
    // bytes long.
    EXPECT_EQ(decodedKeyFile("texts"), (Bytes{0, 'a', 0}));
    coder->saveMap("si", std::map<std::string, int>{{"b", 2}, {"a", -1}});
    // Each record is the key text, its zero byte and a 4-byte value, with "a" first because the
    // map is sorted. There is no trailer: two records of 6 bytes make the whole file.
    EXPECT_EQ(decodedKeyFile("si"), join({text("a"), {0}, word(static_cast<std::uint32_t>(-1)), text("b"), {0}, word(2)}));
    // The order of an unordered map is unspecified, so only the loaded content is compared, not
    // the bytes on disk.
    coder->saveMap("shi", std::unordered_map<std::string, int>{{"x", 1}, {"y", 2}, {"z", 3}});
    coder->saveMap("sf", std::map<std::string, float>{{"f", 1.25f}});
    coder->saveMap("shf", std::unordered_map<std::string, float>{{"g", -1.0f}});
    coder->saveMap("sh", std::map<std::string, EncodeNum>{{"h", EncodeNum(12)}});
    coder->saveMap("is", std::map<int, std::string>{{5, "five"}, {-1, ""}});
    // An empty key is a valid entry. It is stored as a lone zero byte and must not be taken for
    // the end of the data.
    coder->saveMap("ss", std::map<std::string, std::string>{{"k", "v"}, {"", "empty key"}});
    coder->saveMap("shs", std::unordered_map<std::string, std::string>{{"p", "q"}, {"r", "s"}});

    std::vector<std::int64_t> wides;
    std::vector<double> doubles;
    std::vector<std::string> texts;
    std::map<std::string, int> si;
    std::unordered_map<std::string, int> shi;
    std::map<std::string, float> sf;
    std::unordered_map<std::string, float> shf;
    std::map<std::string, EncodeNum> sh;
    std::map<int, std::string> is;
    std::map<std::string, std::string> ss;
    std::unordered_map<std::string, std::string> shs;
    EXPECT_EQ(coder->loadVector("wides", wides), 0);
    EXPECT_EQ(wides, (std::vector<std::int64_t>{1, -1, 1LL << 40}));
    EXPECT_EQ(coder->loadVector("doubles", doubles), 0);
    EXPECT_EQ(doubles, (std::vector<double>{0.1, -2.5}));
    EXPECT_EQ(coder->loadVector("texts", texts), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(coder->loadMap("si", si), 0);
    EXPECT_EQ(si, (std::map<std::string, int>{{"a", -1}, {"b", 2}}));
    EXPECT_EQ(coder->loadMap("shi", shi), 0);
    EXPECT_EQ(shi, (std::unordered_map<std::string, int>{{"x", 1}, {"y", 2}, {"z", 3}}));
    EXPECT_EQ(coder->loadMap("sf", sf), 0);
    EXPECT_EQ(sf.at("f"), 1.25f);
    EXPECT_EQ(coder->loadMap("shf", shf), 0);
    EXPECT_EQ(shf.at("g"), -1.0f);
    EXPECT_EQ(coder->loadMap("sh", sh), 0);
    EXPECT_EQ(sh.at("h").get(), 12);
    EXPECT_EQ(coder->loadMap("is", is), 0);
    EXPECT_EQ(is, (std::map<int, std::string>{{-1, ""}, {5, "five"}}));
    EXPECT_EQ(coder->loadMap("ss", ss), 0);
    EXPECT_EQ(ss, (std::map<std::string, std::string>{{"", "empty key"}, {"k", "v"}}));
    EXPECT_EQ(coder->loadMap("shs", shs), 0);
    EXPECT_EQ(shs, (std::unordered_map<std::string, std::string>{{"p", "q"}, {"r", "s"}}));
}

TEST_F(DataCoderValues, ByteRecordsCutShortDropTheirLastRecordAndNeverReadPast) {
    struct Case {
        const char* what;
        Bytes bytes;
        // How many whole records the reader should get out of the bytes.
        std::size_t entries;
    };
    // Records of 8 bytes: 20 bytes hold two and leave 4 over, 7 bytes hold none. The load still
    // returns 0, whereas a single 64-bit value of 7 bytes is reported as an error.
    const Case wideCases[] = {{"20 bytes", Bytes(20, 1), 2}, {"7 bytes", Bytes(7, 1), 0}};
    for (const Case& c : wideCases) {
        plant("wide", c.bytes);
        std::vector<double> values;
        EXPECT_EQ(coder->loadVector("wide", values), 0) << c.what;
        EXPECT_EQ(values.size(), c.entries) << c.what;
    }
    const Case textNumberCases[] = {
        {"ends after its zero byte", join({text("a"), {0}, word(1), text("b"), {0}}), 1},
        {"ends inside the value", join({text("a"), {0}, word(1), text("b"), {0, 1, 2}}), 1},
        {"no zero byte", text("abc"), 0},
        {"repeated key keeps the first", join({text("a"), {0}, word(1), text("a"), {0}, word(2)}), 1},
    };
    // A record counts only when its key is ended and all 4 value bytes are there. In the second
    // case "b" has just two of them, so "a" alone remains.
    for (const Case& c : textNumberCases) {
        plant("tn", c.bytes);
        std::map<std::string, int> values;
        EXPECT_EQ(coder->loadMap("tn", values), 0) << c.what;
        EXPECT_EQ(values.size(), c.entries) << c.what;
        // The input without a zero byte gives an empty map, on which at() would throw. For the
        // repeated key this also shows that the first value, 1, is kept and not 2.
        if (!values.empty()) {
            EXPECT_EQ(values.at("a"), 1) << c.what;
        }
    }
    const Case numberTextCases[] = {
        {"value not ended", join({word(1), text("one"), {0}, word(2), text("tw")}), 1},
        {"key cut", join({word(1), text("one"), {0}, {2, 0}}), 1},
    };
    // The reverse layout needs 4 key bytes and an ended text. In one case "tw" has no zero byte,
    // in the other the key stops after two bytes; entry 1 survives both.
    for (const Case& c : numberTextCases) {
        plant("nt", c.bytes);
        std::map<int, std::string> values;
        EXPECT_EQ(coder->loadMap("nt", values), 0) << c.what;
        EXPECT_EQ(values.size(), c.entries) << c.what;
    }
    // The key "x" is complete but its value is never ended, so the pair is dropped as a whole.
    plant("tt", join({text("k"), {0}, text("v"), {0}, text("x"), {0}, text("unended")}));
    std::map<std::string, std::string> pairs;
    EXPECT_EQ(coder->loadMap("tt", pairs), 0);
    EXPECT_EQ(pairs, (std::map<std::string, std::string>{{"k", "v"}}));
    // The same rule for a plain list of texts: the last one counts only with its zero byte.
    plant("tl", join({text("a"), {0}, text("dropped")}));
    std::vector<std::string> texts;
    EXPECT_EQ(coder->loadVector("tl", texts), 0);
    EXPECT_EQ(texts, std::vector<std::string>{"a"});
}

}  // namespace
