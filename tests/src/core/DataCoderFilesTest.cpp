/*
 * Exercises the binary file side of DataCoder: whole-file reads and writes, the streaming
 * start/continue/end calls, and int and float lists that end in a three-byte checksum. Each test
 * writes through the coder the fixture provides, then compares either the raw bytes on disk or
 * what the matching reader returns. Streaming calls share one open writer or reader inside the
 * coder, so they must run in start, continue, end order. Expected encoded bytes come from the
 * table m_binEncodeKey, indexed by the plain byte.
 */
#include "core/DataCoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CoderTestFolder.h"

namespace {

using coretest::readRaw;
using coretest::writeRaw;

class DataCoderFiles : public coretest::CoderTest {
protected:
    // Multiplying by 7 and keeping the low byte visits all 256 byte values in the first 256
    // entries, because 7 and 256 share no factor. Thus the round trip covers the whole byte table;
    // for example index 37 gives 259, stored as 3.
    std::vector<unsigned char> payload() const {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<unsigned char>(i * 7));
        return bytes;
    }
};

TEST_F(DataCoderFiles, WholeFileRoundTripsForEveryOption) {
    const std::vector<unsigned char> bytes = payload();
    const std::string path = folder + "blob.bin";
    for (bool encode : {false, true}) {
        for (bool withDeviceCode : {false, true}) {
            ASSERT_TRUE(coder->writeDataToEncodeBinFile(path, bytes.data(), static_cast<unsigned>(bytes.size()),
                                                        withDeviceCode, encode));
            const std::vector<unsigned char> raw = readRaw(path);
            ASSERT_EQ(raw.size(), bytes.size());  // the device code is empty: nothing is appended
            EXPECT_EQ(raw[1], encode ? DataCoder::m_binEncodeKey[bytes[1]] : bytes[1]);
            // The read flag may differ from the one used for writing: with an empty device code
            // both settings must accept the same file.
            for (bool readWithDeviceCode : {false, true}) {
                DataIO out;
                ASSERT_TRUE(coder->readDataFromEncodeBinFile(path, out, readWithDeviceCode, encode));
                ASSERT_EQ(out.size, bytes.size());
                EXPECT_EQ(std::memcmp(out.data, bytes.data(), bytes.size()), 0);
            }
        }
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"blob.bin"}) << "no temporary file is left";
}

TEST_F(DataCoderFiles, MissingOrEmptyFilesReadAsFailures) {
    DataIO out;
    // The buffer starts out allocated, so the null pointer below shows that a failed read drops
    // the old contents instead of leaving them.
    out.allocate(5);
    EXPECT_FALSE(coder->readDataFromEncodeBinFile(folder + "none", out, false, true));
    EXPECT_EQ(out.data, nullptr);
    writeRaw(folder + "empty", {});
    EXPECT_FALSE(coder->readDataFromEncodeBinFile(folder + "empty", out, false, true));
    EXPECT_EQ(coder->startReadDataFromEncodeBinFile(folder + "empty", false, true), 0u);
    EXPECT_FALSE(coder->endReadDataFromEncodeBinFile()) << "no reader was left open";
    // The writer does not create missing parent folders; it reports failure.
    EXPECT_FALSE(coder->writeDataToEncodeBinFile(folder + "no/such/folder/x", "a", 1, false, true));
}

TEST_F(DataCoderFiles, StreamingWriterAndReaderMatchTheWholeFileForm) {
    const std::vector<unsigned char> bytes = payload();
    const std::string streamed = folder + "streamed", whole = folder + "whole";
    ASSERT_TRUE(coder->startWriteDataToEncodeBinFile(streamed, true, true));
    // The 300 bytes go in as pieces of 100 and 200, so the second call has to carry on where the
    // first stopped.
    coder->continueWriteDataToEncodeBinFile(bytes.data(), 100);
    EXPECT_FALSE(brisk::Files::shared().exists(streamed)) << "the file appears only when the writing ends";
    coder->continueWriteDataToEncodeBinFile(bytes.data() + 100, 200);
    EXPECT_TRUE(coder->endWriteDataToEncodeBinFile());
    ASSERT_TRUE(coder->writeDataToEncodeBinFile(whole, bytes.data(), 300, true, true));
    EXPECT_EQ(readRaw(streamed), readRaw(whole));

    // The start call returns the number of data bytes, which is why 0 stands for failure with the
    // empty file above.
    ASSERT_EQ(coder->startReadDataFromEncodeBinFile(streamed, true, true), 300u);
    unsigned char first[10];
    coder->continueReadDataFromEncodeBinFile(first, 10);
    EXPECT_EQ(std::memcmp(first, bytes.data(), 10), 0);
    DataIO rest;
    // This overload sizes the DataIO itself. Together with the 10 bytes already taken it uses up
    // all 300, so the next read starts at the end of the file.
    coder->continueReadDataFromEncodeBinFile(rest, 290);
    ASSERT_EQ(rest.size, 290u);
    EXPECT_EQ(std::memcmp(rest.data, bytes.data() + 10, 290), 0);
    // Asking for more than the file holds gives zeros, not stale memory.
    unsigned char beyond[4] = {9, 9, 9, 9};
    coder->continueReadDataFromEncodeBinFile(beyond, 4);
    EXPECT_EQ(std::vector<unsigned char>(beyond, beyond + 4), std::vector<unsigned char>(4, 0));
    // Reading past the end does not turn the closing call into a failure.
    EXPECT_TRUE(coder->endReadDataFromEncodeBinFile());
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"streamed", "whole"}));
}

TEST_F(DataCoderFiles, ChecksumTrailerFollowsItsFormula) {
    coder->startGenIntChecksum();
    // Values go to the three sums in turn by index modulo 3. Five values therefore fill s0 and s1
    // twice and s2 once, which shows the wrap to the first sum.
    const int values[] = {0x101, 2, 0x7003, 250, 9};
    for (int v : values) coder->continueGenIntChecksum(v);
    // Only the low byte of each value counts: s0 = 1 + 250, s1 = 2 + 9, s2 = 3.
    const unsigned e0 = DataCoder::m_binEncodeKey[251], e1 = DataCoder::m_binEncodeKey[11],
                   e2 = DataCoder::m_binEncodeKey[3];
    // Each 16-bit number packs two encoded sums, the first in the low byte. The casts below keep
    // eight bits, so a acts there as e0 and b as e1: the second trailer byte, for instance, is e0
    // + 2 * e1 modulo 256.
    const std::int16_t a = static_cast<std::int16_t>(e0 | e1 << 8), b = static_cast<std::int16_t>(e1 | e2 << 8);
    DataIO trailer = coder->endGenIntChecksum();
    ASSERT_EQ(trailer.size, 3u);
    EXPECT_EQ(trailer.data[0], static_cast<unsigned char>(e0 + a * b));
    EXPECT_EQ(trailer.data[1], static_cast<unsigned char>(e1 + a + b));
    EXPECT_EQ(trailer.data[2], static_cast<unsigned char>(e2 + (a ^ b)));
}

TEST_F(DataCoderFiles, ChecksummedFilesRoundTripAndKeepTheirLength) {
    const std::vector<int> ints = {5, -1, 0x7fffffff, 42};
    ASSERT_TRUE(coder->writeIntVecWithChecksum("ints", ints));
    // Four ints take 16 bytes and the trailer 3, so 19 in all. The name passed to the writer is
    // relative to the user data folder.
    EXPECT_EQ(readRaw(folder + "ints").size(), 4 * ints.size() + 3);
    // The 99 must be gone afterwards: the reader replaces the vector and does not append to it.
    std::vector<int> readInts = {99};
    EXPECT_EQ(coder->readIntVecWithChecksum("ints", readInts), 4);
    EXPECT_EQ(readInts, ints);

    const std::vector<float> floats = {1.5f, -0.25f};
    ASSERT_TRUE(coder->writeFloatVecWithChecksum("floats", floats));
    std::vector<float> readFloats;
    EXPECT_EQ(coder->readFloatVecWithChecksum("floats", readFloats), 2);
    EXPECT_EQ(readFloats, floats);

    // A set is stored in ascending order in the same layout as a vector, so the vector reader can
    // read it.
    ASSERT_TRUE(coder->writeIntSetWithChecksum("set", {3, 1, 2}));
    std::vector<int> setAsVector;
    EXPECT_EQ(coder->readIntVecWithChecksum("set", setAsVector), 3);
    EXPECT_EQ(setAsVector, (std::vector<int>{1, 2, 3}));

    ASSERT_TRUE(coder->writeIntVecWithChecksum("empty", {}));
    EXPECT_EQ(readRaw(folder + "empty").size(), 3u);
    EXPECT_EQ(coder->readIntVecWithChecksum("empty", readInts), 0);
    EXPECT_TRUE(readInts.empty());

    EXPECT_TRUE(coder->deleteIntVecWithChecksum("ints"));
    // A missing file answers 0 just as a stored empty list does, so callers cannot tell the two
    // apart by the count.
    EXPECT_EQ(coder->readIntVecWithChecksum("ints", readInts), 0);
    EXPECT_FALSE(coder->writeIntVecWithChecksum("no/folder", ints));
}

TEST_F(DataCoderFiles, DamagedChecksummedFilesGiveTheirFailureAnswers) {
    const std::vector<int> ints = {0x11223344, 7, -9};
    ASSERT_TRUE(coder->writeIntVecWithChecksum("good", ints));
    const std::vector<unsigned char> good = readRaw(folder + "good");
    // Puts a plain byte into its stored form, so a changed byte decodes to exactly the value
    // chosen here.
    auto encodedByte = [](unsigned char plain) { return DataCoder::m_binEncodeKey[plain]; };

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int answer;
    };
    std::vector<unsigned char> upperBytesChanged = good;
    upperBytesChanged[1] = encodedByte(0x99);  // only the low byte of a value enters the checksum
    std::vector<unsigned char> lowByteChanged = good;
    // Offset 4 is the low byte of the second value. Turning 7 into 8 changes the second sum, so
    // the stored trailer no longer matches.
    lowByteChanged[4] = encodedByte(8);
    std::vector<unsigned char> trailerFlipped = good;
    trailerFlipped.back() = static_cast<unsigned char>(trailerFlipped.back() ^ 0x40);
    // The intact file has 12 + 3 = 15 bytes. Lengths that leave 1 or 2 when divided by four (14,
    // 13, 1) answer 0, while 12 and 23 leave 0 or 3 and fail the checksum with -1.
    const std::vector<Case> cases = {
        {"upper bytes changed", upperBytesChanged, 3},
        {"low byte changed", lowByteChanged, -1},
        {"trailer flipped", trailerFlipped, -1},
        {"last byte cut", {good.begin(), good.end() - 1}, 0},
        {"two bytes cut", {good.begin(), good.end() - 2}, 0},
        {"trailer cut off", {good.begin(), good.end() - 3}, -1},
        {"one byte", {good.begin(), good.begin() + 1}, 0},
        {"foreign bytes", std::vector<unsigned char>(23, 0xAB), -1},
    };
    for (const Case& c : cases) {
        writeRaw(folder + "damaged", c.bytes);
        std::vector<int> out = {1};
        EXPECT_EQ(coder->readIntVecWithChecksum("damaged", out), c.answer) << c.what;
        if (c.answer <= 0) {
            EXPECT_TRUE(out.empty()) << c.what;
        }
        std::set<int> set = {1};
        EXPECT_EQ(coder->readIntSetWithChecksum("damaged", set), c.answer) << c.what;
    }
    writeRaw(folder + "damaged", upperBytesChanged);
    std::vector<int> out;
    coder->readIntVecWithChecksum("damaged", out);
    // Ints are stored low byte first, so offset 1 holds the 0x33 of 0x11223344, and replacing it
    // with 0x99 gives 0x11229944.
    EXPECT_EQ(out[0], static_cast<int>(0x11229944));
}

TEST_F(DataCoderFiles, DeviceCodeIsEmptyAndChangesNothing) { EXPECT_TRUE(coder->refreshDeviceID().empty()); }

}  // namespace
