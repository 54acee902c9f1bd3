// Typed values and collections of the key store, each kept under one key in one key file.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DataCoder.h"
#include "core/EncodeNum.h"
#include "engine/base/Log.h"

namespace {

// The key store's setters return nothing, as its callers expect; a record that could not be written
// (the folder is gone or full) is at least reported, once the file layer has said why.
void reportUnsaved(const std::string& key) { BRISK_LOG_WARN("DataCoder: key \"%s\" was not saved", key.c_str()); }

}  // namespace

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first by shifting, so the record is the same on hosts of either byte order.
// 0x01020304 is appended as 04 03 02 01, the order RecordReader::takeWord puts back together.
void putWord(Bytes& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(word >> (8 * i)));
}

// The 8-byte form of putWord, also low byte first: the value 258 (0x102) becomes 02 01 followed by
// six zero bytes.
void putWide(Bytes& out, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(word >> (8 * i)));
}

// No length is stored: the zero byte marks the end, and RecordReader::takeText stops at the first
// one it meets. "ab" becomes 61 62 00, and an empty text is a single 00, so it still takes a place
// in the record.
void putText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Copies the object's bytes instead of converting the number, so a float keeps its exact pattern:
// 1.0f gives 0x3F800000, where a cast would give 1. memcpy is used because reading a float through
// an integer pointer is undefined.
template <typename T>
std::uint32_t bitsOf(T value) {
    static_assert(sizeof(T) == 4, "a 4-byte value");
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The same bit copy for std::int64_t and double. The size check stops the build for a type that
// would not fill the 8 bytes.
template <typename T>
std::uint64_t wideBitsOf(T value) {
    static_assert(sizeof(T) == 8, "an 8-byte value");
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reverses bitsOf. T must be a 4-byte type that can be copied as raw bytes: the copy length is
// sizeof value, so a wider T would read past `bits`.
template <typename T>
T fromBits(std::uint32_t bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reverses wideBitsOf, under the same condition for 8-byte types: 0x3FF0000000000000 read as a
// double is 1.0.
template <typename T>
T fromWideBits(std::uint64_t bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Walks a byte record once and never reads past its end: every take answers false when the data
// ends inside the field, and the caller drops that last record.
class RecordReader {
public:
    // Null data counts as size 0 whatever size was passed. The load methods run a reader over
    // their record without looking at the read's code first, and an empty record then simply
    // yields nothing.
    RecordReader(const unsigned char* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    bool atEnd() const { return at_ >= size_; }

    bool takeWord(std::uint32_t& word) {
        // at_ never passes size_, so this unsigned subtraction cannot wrap. A failed take leaves
        // both at_ and `word` as they were: with 6 bytes left, the first call takes 4 and the
        // second answers false with 2 remaining.
        if (size_ - at_ < 4) return false;
        word = 0;
        // The cast comes before the shift because a byte is promoted to a signed int, and moving a
        // high byte up by 24 would run into the sign bit.
        for (int i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(data_[at_ + i]) << (8 * i);
        at_ += 4;
        return true;
    }

    bool takeWide(std::uint64_t& word) {
        if (size_ - at_ < 8) return false;
        word = 0;
        // Each byte is widened to 64 bits first, since shifts here reach 56 and would exceed the
        // width of an int.
        for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(data_[at_ + i]) << (8 * i);
        at_ += 8;
        return true;
    }

    // The bytes up to the next zero byte; false (and everything consumed) when no zero byte follows.
    bool takeText(std::string& text) {
        // The search is limited to the bytes left, so a text cut off at the end of the record is
        // not read past it. The loops using takeText test atEnd() or take a word first, so a null
        // record does not get this far.
        const void* zero = std::memchr(data_ + at_, 0, size_ - at_);
        if (zero == nullptr) {
            at_ = size_;
            return false;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data_);
        text.assign(reinterpret_cast<const char*>(data_ + at_), end - at_);
        // Steps over the zero byte as well. For 61 62 00 read from position 0, `end` is 2, the
        // text is "ab" and at_ becomes 3, which is then the end of the record.
        at_ = end + 1;
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    // Position of the next unread byte. It only moves forward and stays within 0 to size_, which
    // the length tests above depend on.
    std::size_t at_ = 0;
};

// The number a holder keeps in a 4-byte field.
template <typename T>
std::uint32_t numberBits(const T& value) { return bitsOf(value); }
// Overload resolution prefers this plain function to the template, so a holder is stored as the
// number it stands for and not as its own object bytes. It therefore shares its stored form with
// an int.
std::uint32_t numberBits(const EncodeNum& value) { return static_cast<std::uint32_t>(value.get()); }

template <typename T>
T numberFromBits(std::uint32_t bits) { return fromBits<T>(bits); }
// The counterpart of the EncodeNum overload of numberBits: the word is taken as a plain int and a
// new holder is built around it.
template <>
EncodeNum numberFromBits<EncodeNum>(std::uint32_t bits) { return EncodeNum(static_cast<int>(bits)); }

// Whether the words make a whole number of pairs; a trailing odd word is dropped.
std::size_t pairCount(const std::vector<std::uint32_t>& words) { return words.size() / 2; }

}  // namespace

// ---- Numbers and texts --------------------------------------------------------------------------

void DataCoder::saveValue(const std::string& key, int value) { EncodeNum(value).writeToFileKey(key); }

// A bool shares the form of an int, written as 1 or 0. The bool loader accepts 1 alone as true, so
// the two must stay in step.
void DataCoder::saveValue(const std::string& key, bool value) { EncodeNum(value ? 1 : 0).writeToFileKey(key); }

// The float goes in through setFloat and must come back through getFloat, as the float loader
// does; the int loader would read the same key with get().
void DataCoder::saveValue(const std::string& key, float value) {
    EncodeNum holder;
    holder.setFloat(value);
    holder.writeToFileKey(key);
}

void DataCoder::saveValue(const std::string& key, const EncodeNum& value) { value.writeToFileKey(key); }

// Eight bytes are written as a byte record, not through an EncodeNum as the int overload does. The
// unsigned cast keeps the bit pattern of negative values: -2 is stored as FE followed by seven FF
// bytes.
void DataCoder::saveValue(const std::string& key, std::int64_t value) {
    Bytes bytes;
    putWide(bytes, static_cast<std::uint64_t>(value));
    if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key);
}

// Stored by bit pattern, so the exact double comes back. The record looks just like that of a
// std::int64_t and carries no type mark, so the key has to be loaded with the type it was saved
// with.
void DataCoder::saveValue(const std::string& key, double value) {
    Bytes bytes;
    putWide(bytes, wideBitsOf(value));
    if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key);
}

// Texts use the brisk::Value path instead of a byte record, so they are read back through
// getUserFileDefault and not readKeyRecord.
void DataCoder::saveValue(const std::string& key, const std::string& value) {
    setUserFileDefault(key, brisk::Value(value));
}

int DataCoder::loadValue(const std::string& key, int* value) {
    EncodeNum holder;
    const int code = holder.loadFromFileKey(key);
    // The target is written on failure too, so no earlier value survives there. A stored 0 and a
    // failed load both give 0; the returned code tells them apart. With a null target the caller
    // gets the code alone.
    if (value != nullptr) *value = code == kKeyReady ? holder.get() : 0;
    return code;
}

int DataCoder::loadValue(const std::string& key, bool* value) {
    EncodeNum holder;
    const int code = holder.loadFromFileKey(key);
    // True needs both a ready key and exactly 1: a key holding 2, like one that failed to load,
    // gives false.
    if (value != nullptr) *value = code == kKeyReady && holder.get() == 1;
    return code;
}

int DataCoder::loadValue(const std::string& key, float* value) {
    EncodeNum holder;
    const int code = holder.loadFromFileKey(key);
    if (value != nullptr) *value = code == kKeyReady ? holder.getFloat() : 0.0f;
    return code;
}

int DataCoder::loadValue(const std::string& key, EncodeNum* value) {
    // Without a holder to fill, the key is only checked and its number is not loaded.
    if (value == nullptr) return checkUserFileDefaultKey(key);
    return value->loadFromFileKey(key);
}

namespace {

// An 8-byte scalar is the first 8 bytes of its record; a shorter record cannot hold one.
int takeWide(int code, const DataIO& record, std::uint64_t& bits) {
    // Cleared first, so each failing path leaves 0 for the callers to hand out. A 5-byte record
    // under a ready key is answered as kKeyFileMissing, while in a 12-byte record the last 4 bytes
    // are ignored.
    bits = 0;
    if (code != DataCoder::kKeyReady) return code;
    RecordReader reader(record.data, record.size);
    return reader.takeWide(bits) ? code : DataCoder::kKeyFileMissing;
}

}  // namespace

int DataCoder::loadValue(const std::string& key, std::int64_t* value) {
    DataIO record;
    std::uint64_t bits = 0;
    // `record` is bound by reference, so readKeyRecord has filled it before the body of takeWide
    // looks at it, whatever order the arguments are evaluated in.
    const int code = takeWide(readKeyRecord(key, record), record, bits);
    if (value != nullptr) *value = static_cast<std::int64_t>(bits);
    return code;
}

int DataCoder::loadValue(const std::string& key, double* value) {
    DataIO record;
    std::uint64_t bits = 0;
    const int code = takeWide(readKeyRecord(key, record), record, bits);
    // The bits are turned into a double only for a ready key; any other code gives 0.0.
    if (value != nullptr) *value = code == kKeyReady ? fromWideBits<double>(bits) : 0.0;
    return code;
}

int DataCoder::loadValue(const std::string& key, std::string* value) {
    brisk::Value out;
    // An empty text is passed for both defaults, and `value` receives whatever ends up in `out`.
    // The code is what separates a stored empty text from a default.
    const int code = getUserFileDefault(key, out, brisk::Value(std::string()), brisk::Value(std::string()));
    if (value != nullptr) *value = out.asString();
    return code;
}

int DataCoder::getUserFileDefaultAsInt(const std::string& key, int fallback) {
    brisk::Value out;
    // The fallback fills both default slots and the code is dropped, so callers of this form
    // cannot tell a stored number from the fallback.
    getUserFileDefault(key, out, brisk::Value(fallback), brisk::Value(fallback));
    return out.asInt();
}

std::string DataCoder::getUserFileDefaultAsString(const std::string& key, const std::string& fallback) {
    brisk::Value out;
    getUserFileDefault(key, out, brisk::Value(fallback), brisk::Value(fallback));
    return out.asString();
}

// ---- Checksummed ints -----------------------------------------------------------------------------

bool DataCoder::saveKeyWords(const std::string& key, const std::vector<std::uint32_t>& words) {
    const std::string name = getAndCreateUserFileNameByKey(key);
    // An empty name means there is no file to write to. The save methods turn this false into a
    // reportUnsaved line, as they do for a failed write.
    if (name.empty()) return false;
    return writeChecksummedWords(name, words);
}

int DataCoder::loadKeyWords(const std::string& key, std::vector<std::uint32_t>& words) {
    words.clear();
    // Any state but ready is passed on unchanged, with `words` already emptied, and the file is
    // not read.
    const int state = checkUserFileDefaultKey(key);
    if (state != kKeyReady) return state;
    // A cut file, a wrong or missing trailer: the values cannot be trusted, so none is given.
    return readChecksummedWords(encodeFileName(key), words) == ChecksumRead::Ok ? kKeyReady : kKeyFileMissing;
}

namespace {

// Makes one word per element in the container's own order, which is ascending for a set: {3, -1}
// gives FFFFFFFF, 00000003. numberBits picks the conversion, so ints, floats and holders share
// this code.
template <typename Container>
std::vector<std::uint32_t> wordsOf(const Container& values) {
    std::vector<std::uint32_t> words;
    words.reserve(values.size());
    for (const auto& value : values) words.push_back(numberBits(value));
    return words;
}

// Each entry becomes two neighbouring words, key then value, which pairsFromWords relies on. The
// map {7: 1.0f} gives 00000007, 3F800000.
template <typename Map>
std::vector<std::uint32_t> pairWordsOf(const Map& values) {
    std::vector<std::uint32_t> words;
    words.reserve(values.size() * 2);
    for (const auto& entry : values) {
        words.push_back(static_cast<std::uint32_t>(entry.first));
        words.push_back(numberBits(entry.second));
    }
    return words;
}

// Five words make 5 / 2 = 2 pairs, and the fifth is ignored. emplace keeps an entry that is
// already there, so the first of two equal keys wins, and callers must clear the map beforehand or
// old values would stay.
template <typename Map>
void pairsFromWords(const std::vector<std::uint32_t>& words, Map& values) {
    using Mapped = typename Map::mapped_type;
    for (std::size_t i = 0; i < pairCount(words); ++i) {
        values.emplace(static_cast<int>(words[2 * i]), numberFromBits<Mapped>(words[2 * i + 1]));
    }
}

}  // namespace

// An empty set is still written, as a list of no words, so saving one replaces the earlier
// contents instead of skipping the write.
void DataCoder::saveSet(const std::string& key, const std::set<int>& values) {
    if (!saveKeyWords(key, wordsOf(values))) reportUnsaved(key);
}
void DataCoder::saveVector(const std::string& key, const std::vector<int>& values) {
    if (!saveKeyWords(key, wordsOf(values))) reportUnsaved(key);
}
// The words carry no element type. The same file loaded as ints would give 1065353216 for 1.0f, so
// a key must be loaded with the overload it was saved with.
void DataCoder::saveVector(const std::string& key, const std::vector<float>& values) {
    if (!saveKeyWords(key, wordsOf(values))) reportUnsaved(key);
}
void DataCoder::saveVector(const std::string& key, const std::vector<EncodeNum>& values) {
    if (!saveKeyWords(key, wordsOf(values))) reportUnsaved(key);
}
void DataCoder::saveMap(const std::string& key, const std::map<int, int>& values) {
    if (!saveKeyWords(key, pairWordsOf(values))) reportUnsaved(key);
}
void DataCoder::saveMap(const std::string& key, const std::map<int, float>& values) {
    if (!saveKeyWords(key, pairWordsOf(values))) reportUnsaved(key);
}
// Holder values are written as plain numbers, giving the same words as a std::map<int, int> with
// equal contents.
void DataCoder::saveMap(const std::string& key, const std::map<int, EncodeNum>& values) {
    if (!saveKeyWords(key, pairWordsOf(values))) reportUnsaved(key);
}

// The set is emptied whatever the code, so a failed load does not leave the old members in place.
// Repeated words collapse into one member, as in any set.
int DataCoder::loadSet(const std::string& key, std::set<int>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    values.clear();
    for (std::uint32_t word : words) values.insert(static_cast<int>(word));
    return code;
}

int DataCoder::loadVector(const std::string& key, std::vector<int>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    values.clear();
    for (std::uint32_t word : words) values.push_back(static_cast<int>(word));
    return code;
}

int DataCoder::loadVector(const std::string& key, std::vector<float>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    values.clear();
    // Restores the float from its bits; a plain cast would turn 0x3F800000 into 1065353216.0f.
    for (std::uint32_t word : words) values.push_back(fromBits<float>(word));
    return code;
}

int DataCoder::loadVector(const std::string& key, std::vector<EncodeNum>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    values.clear();
    // Builds each holder in place from the plain number that numberBits stored.
    for (std::uint32_t word : words) values.emplace_back(static_cast<int>(word));
    return code;
}

int DataCoder::loadMap(const std::string& key, std::map<int, int>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    // Must come before pairsFromWords, whose emplace would otherwise keep old values for keys that
    // are also in the file.
    values.clear();
    pairsFromWords(words, values);
    return code;
}

int DataCoder::loadMap(const std::string& key, std::map<int, float>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    values.clear();
    pairsFromWords(words, values);
    return code;
}

int DataCoder::loadMap(const std::string& key, std::map<int, EncodeNum>& values) {
    std::vector<std::uint32_t> words;
    const int code = loadKeyWords(key, words);
    values.clear();
    pairsFromWords(words, values);
    return code;
}

// ---- Byte-record collections ----------------------------------------------------------------------

namespace {

// No count is written: the record's length gives it, three values making 24 bytes.
template <typename T>
Bytes wideListOf(const std::vector<T>& values) {
    Bytes bytes;
    for (const T& value : values) putWide(bytes, wideBitsOf(value));
    return bytes;
}

// Takes values until fewer than 8 bytes are left. A 20-byte record gives two values and its last 4
// bytes are dropped.
template <typename T>
void wideListFrom(const DataIO& record, std::vector<T>& values) {
    RecordReader reader(record.data, record.size);
    std::uint64_t bits = 0;
    while (reader.takeWide(bits)) values.push_back(fromWideBits<T>(bits));
}

// Each entry is the key text, its zero byte and a 4-byte number: {"a": 5} becomes 61 00 05 00 00
// 00. The number may hold zero bytes itself, because it is read by width and not by a terminator.
template <typename Map>
Bytes textToNumberOf(const Map& values) {
    Bytes bytes;
    for (const auto& entry : values) {
        putText(bytes, entry.first);
        putWord(bytes, numberBits(entry.second));
    }
    return bytes;
}

template <typename Map>
void textToNumberFrom(const DataIO& record, Map& values) {
    using Mapped = typename Map::mapped_type;
    RecordReader reader(record.data, record.size);
    std::string key;
    std::uint32_t bits = 0;
    // The order of the takes is the order of the record, and && stops at the first that fails. A
    // record cut inside a number therefore drops that entry's key too, and the entries before it
    // are kept.
    while (!reader.atEnd() && reader.takeText(key) && reader.takeWord(bits)) {
        values.emplace(key, numberFromBits<Mapped>(bits));
    }
}

// Key and value are two zero-ended texts in a row, so {"a": ""} is 61 00 00. A hash map writes its
// entries in no fixed order, which does no harm because loading does not depend on it.
template <typename Map>
Bytes textToTextOf(const Map& values) {
    Bytes bytes;
    for (const auto& entry : values) {
        putText(bytes, entry.first);
        putText(bytes, entry.second);
    }
    return bytes;
}

// A last key whose value has no closing zero byte is dropped, not stored with a partial value. For
// repeated keys the first one is kept.
template <typename Map>
void textToTextFrom(const DataIO& record, Map& values) {
    RecordReader reader(record.data, record.size);
    std::string key, value;
    while (!reader.atEnd() && reader.takeText(key) && reader.takeText(value)) values.emplace(key, value);
}

}  // namespace

void DataCoder::saveVector(const std::string& key, const std::vector<std::int64_t>& values) {
    const Bytes bytes = wideListOf(values);
    if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key);
}

void DataCoder::saveVector(const std::string& key, const std::vector<double>& values) {
    const Bytes bytes = wideListOf(values);
    if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key);
}

void DataCoder::saveVector(const std::string& key, const std::vector<std::string>& values) {
    Bytes bytes;
    // Empty texts keep their place: {"", "a"} becomes 00 61 00 and loads as two elements. An empty
    // vector gives a record of no bytes.
    for (const std::string& value : values) putText(bytes, value);
    if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key);
}

int DataCoder::loadVector(const std::string& key, std::vector<std::int64_t>& values) {
    DataIO record;
    const int code = readKeyRecord(key, record);
    values.clear();
    wideListFrom(record, values);
    return code;
}

int DataCoder::loadVector(const std::string& key, std::vector<double>& values) {
    DataIO record;
    const int code = readKeyRecord(key, record);
    values.clear();
    wideListFrom(record, values);
    return code;
}

int DataCoder::loadVector(const std::string& key, std::vector<std::string>& values) {
    DataIO record;
    const int code = readKeyRecord(key, record);
    values.clear();
    // On a failed read the record may be empty; the reader is then at its end at once and the
    // vector stays cleared.
    RecordReader reader(record.data, record.size);
    std::string text;
    while (!reader.atEnd() && reader.takeText(text)) values.push_back(text);
    return code;
}

// Defines the saveMap and loadMap overloads for one map type. Write and Read must be a matching
// pair, since the record does not say which layout it has. The map is cleared before Read because
// the readers only add entries.
#define BRISK_BYTE_RECORD_MAP(MapType, Write, Read)                              \
    void DataCoder::saveMap(const std::string& key, const MapType& values) {      \
        const Bytes bytes = Write(values);                                        \
        if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key); \
    }                                                                             \
    int DataCoder::loadMap(const std::string& key, MapType& values) {             \
        DataIO record;                                                            \
        const int code = readKeyRecord(key, record);                              \
        values.clear();                                                           \
        Read(record, values);                                                     \
        return code;                                                              \
    }

using StringIntMap = std::map<std::string, int>;
using StringIntHashMap = std::unordered_map<std::string, int>;
using StringFloatMap = std::map<std::string, float>;
using StringFloatHashMap = std::unordered_map<std::string, float>;
using StringHolderMap = std::map<std::string, EncodeNum>;
using StringStringMap = std::map<std::string, std::string>;
using StringStringHashMap = std::unordered_map<std::string, std::string>;

// The ordered and hash forms of a map share a layout, so a record saved from one can be loaded
// into the other. The aliases are also needed because the comma in a map type would split the
// macro argument.
BRISK_BYTE_RECORD_MAP(StringIntMap, textToNumberOf, textToNumberFrom)
BRISK_BYTE_RECORD_MAP(StringIntHashMap, textToNumberOf, textToNumberFrom)
BRISK_BYTE_RECORD_MAP(StringFloatMap, textToNumberOf, textToNumberFrom)
BRISK_BYTE_RECORD_MAP(StringFloatHashMap, textToNumberOf, textToNumberFrom)
BRISK_BYTE_RECORD_MAP(StringHolderMap, textToNumberOf, textToNumberFrom)
BRISK_BYTE_RECORD_MAP(StringStringMap, textToTextOf, textToTextFrom)
BRISK_BYTE_RECORD_MAP(StringStringHashMap, textToTextOf, textToTextFrom)

#undef BRISK_BYTE_RECORD_MAP

void DataCoder::saveMap(const std::string& key, const std::map<int, std::string>& values) {
    Bytes bytes;
    // The key comes first at a fixed width, then the text up to its zero byte: {-1: "ab"} becomes
    // FF FF FF FF 61 62 00.
    for (const auto& entry : values) {
        putWord(bytes, static_cast<std::uint32_t>(entry.first));
        putText(bytes, entry.second);
    }
    if (!writeKeyRecord(key, bytes.data(), bytes.size())) reportUnsaved(key);
}

int DataCoder::loadMap(const std::string& key, std::map<int, std::string>& values) {
    DataIO record;
    const int code = readKeyRecord(key, record);
    values.clear();
    RecordReader reader(record.data, record.size);
    std::uint32_t number = 0;
    std::string text;
    // Mirrors the writing order. Zero bytes inside the number cannot be mistaken for the end of a
    // text, since takeWord has already passed them when takeText starts.
    while (!reader.atEnd() && reader.takeWord(number) && reader.takeText(text)) {
        values.emplace(static_cast<int>(number), text);
    }
    return code;
}
