/*
 * Checks the number holder in its two stored forms, a 12-byte record and a colon-separated text,
 * and the byte buffer that carries the record. Both forms hold the value, a check number and a
 * check word that ties the two together, so the tests export, alter and reload them to see what is
 * accepted. The last test covers who owns the buffer's bytes.
 */
#include "core/EncodeNum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/DataIO.h"

namespace {

TEST(EncodeNum, RecordRoundTripKeepsValueAndCheck) {
    EncodeNum source(-123456);
    DataIO record;
    source.exportNumDataIO(record);
    ASSERT_EQ(record.size, 12u);
    EXPECT_FALSE(record.notOwned);
    std::uint32_t words[3];
    std::memcpy(words, record.data, sizeof words);
    EXPECT_EQ(words[0], static_cast<std::uint32_t>(-123456));
    EXPECT_EQ(words[1], source.checkNumber());
    // The check word is the XOR of the other two words and the mask, so XORing all three words
    // must give the mask back.
    EXPECT_EQ(words[2], words[0] ^ words[1] ^ EncodeNum::kRecordMask);

    EncodeNum target;
    EXPECT_TRUE(target.loadNumDataIO(record));
    EXPECT_EQ(target.get(), -123456);
    EXPECT_EQ(target.checkNumber(), source.checkNumber());

    EncodeNum floating;
    floating.setFloat(-0.375f);
    floating.exportNumDataIO(record);  // replaces the owned record held before
    EXPECT_TRUE(target.loadNumDataIO(record));
    EXPECT_EQ(target.getFloat(), -0.375f);
}

TEST(EncodeNum, RecordOfWrongSizeIsRefusedAndValueKept) {
    EncodeNum holder(77);
    // Sizes just below and above 12, and an empty record. A wrong size leaves the old value in
    // place, unlike a record of the right size whose check fails, which clears it.
    for (std::uint32_t size : {0u, 11u, 13u}) {
        DataIO record;
        record.allocate(size);
        EXPECT_FALSE(holder.loadNumDataIO(record)) << size;
        EXPECT_EQ(holder.get(), 77) << size;
    }
}

TEST(EncodeNum, AnyFlippedBitOfTheRecordRefusesItAndClearsTheValue) {
    EncodeNum source(0x12345678);
    DataIO record;
    source.exportNumDataIO(record);
    // Covers all 12 bytes of 8 bits. Bit 13, for example, is bit 5 of byte 1, mask 0x20. One
    // flipped bit always changes the XOR of the three words.
    for (int bit = 0; bit < 96; ++bit) {
        DataIO damaged;
        damaged.allocate(12);
        std::memcpy(damaged.data, record.data, 12);
        damaged.data[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        EncodeNum target(5);
        EXPECT_FALSE(target.loadNumDataIO(damaged)) << bit;
        EXPECT_EQ(target.get(), 0) << bit;
    }
}

TEST(EncodeNum, FloatBitsIntWrapAndFloatGain) {
    EncodeNum holder;
    // A float is kept as its bit pattern in the same 32-bit value, so get() returns those bits and
    // not a rounded number.
    holder.setFloat(1.5f);
    std::int32_t bits;
    const float onePointFive = 1.5f;
    std::memcpy(&bits, &onePointFive, 4);
    EXPECT_EQ(holder.get(), bits);
    EXPECT_EQ(holder.getFloat(), 1.5f);
    EXPECT_TRUE(holder.gainFloat(0.25f));
    EXPECT_EQ(holder.getFloat(), 1.75f);

    holder.set(2147483647);
    const std::uint32_t before = holder.checkNumber();
    EXPECT_TRUE(holder.gain(1));
    // Adding 1 to the largest int wraps to the smallest. It is written as a subtraction because
    // 2147483648 itself does not fit in an int.
    EXPECT_EQ(holder.get(), -2147483647 - 1);
    // A new check number at every change (equal only by a 1 in 2^32 chance).
    EXPECT_NE(holder.checkNumber(), before);
}

TEST(EncodeNum, TextFormRoundTripAndPieces) {
    EncodeNum source(-42);
    const std::string text = source.exportNumString();
    EncodeNum target(text);
    EXPECT_EQ(target.get(), -42);
    EXPECT_EQ(target.checkNumber(), source.checkNumber());

    const int mask = static_cast<int>(EncodeNum::kRecordMask);
    struct Case {
        std::string text;
        bool accepted;
        int value;
    } cases[] = {
        // A number and one colon: check number and check word read as 0, so only 7 ^ mask matches.
        {"7:", false, 0},
        {"7::" + std::to_string(7 ^ mask), true, 7},
        {"7:0:" + std::to_string(7 ^ mask), true, 7},
        {"", false, 0},
        {"junk", false, 0},
        // The third piece is all the rest; its leading number is the check word.
        {"3:4:" + std::to_string(3 ^ 4 ^ mask) + ":extra", true, 3},
        {"3:5:" + std::to_string(3 ^ 4 ^ mask), false, 0},
    };
    // The text is value:check number:check word. For "3:4:" the word must be 3 ^ 4 ^ mask, which
    // is 7 ^ mask; with 5 in the middle it would have to be 6 ^ mask, so that text is refused. The
    // holder starts at 9 to show that refusal clears it.
    for (const Case& c : cases) {
        EncodeNum holder(9);
        EXPECT_EQ(holder.loadNumString(c.text), c.accepted) << c.text;
        EXPECT_EQ(holder.get(), c.value) << c.text;
    }
    EXPECT_EQ(EncodeNum("garbage").get(), 0);
}

TEST(DataIO, OwnershipMovesAndBorrowedBytesAreNeverFreed) {
    unsigned char stack[4] = {1, 2, 3, 4};
    DataIO borrowed;
    borrowed.borrow(stack, 4);
    EXPECT_TRUE(borrowed.notOwned);
    EXPECT_EQ(borrowed.size, 4u);
    borrowed.clear();
    EXPECT_EQ(borrowed.data, nullptr);
    EXPECT_EQ(stack[0], 1);

    DataIO owned;
    ASSERT_TRUE(owned.allocate(8));
    unsigned char* bytes = owned.data;
    // The move hands over the pointer itself and leaves the source empty and not owning, so the
    // bytes are freed once.
    DataIO moved(std::move(owned));
    EXPECT_EQ(moved.data, bytes);
    EXPECT_FALSE(moved.notOwned);
    EXPECT_EQ(owned.data, nullptr);
    EXPECT_TRUE(owned.notOwned);
    moved = DataIO();
    EXPECT_EQ(moved.size, 0u);
    EXPECT_TRUE(moved.notOwned);
}

}  // namespace
