#include "core/EncodeNum.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "core/DataCoder.h"
#include "core/DataIO.h"

namespace {

// Check numbers only have to differ between changes; each thread draws from its own engine so that a
// holder used on a Java thread never touches the GL thread's shared random sequence.
std::uint32_t drawCheckNumber() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return static_cast<std::uint32_t>(engine());
}

std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsToFloat(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putWord(unsigned char* out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(word >> (8 * i));
}

std::uint32_t getWord(const unsigned char* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// A piece of the text form: the leading decimal number as atoi takes it; an empty piece is 0.
std::uint32_t pieceNumber(const std::string& piece) {
    return static_cast<std::uint32_t>(std::atoi(piece.c_str()));
}

}  // namespace

EncodeNum::EncodeNum() { store(0); }

EncodeNum::EncodeNum(int value) { store(static_cast<std::uint32_t>(value)); }

EncodeNum::EncodeNum(const std::string& text) {
    store(0);
    // Text that does not check out leaves the number 0.
    static_cast<void>(loadNumString(text));
}

void EncodeNum::store(std::uint32_t bits) {
    value_ = bits;
    check_ = drawCheckNumber();
}

bool EncodeNum::set(int value) {
    store(static_cast<std::uint32_t>(value));
    return true;
}

bool EncodeNum::setFloat(float value) {
    store(floatBits(value));
    return true;
}

bool EncodeNum::gain(int delta) {
    store(value_ + static_cast<std::uint32_t>(delta));
    return true;
}

bool EncodeNum::gainFloat(float delta) {
    store(floatBits(bitsToFloat(value_) + delta));
    return true;
}

int EncodeNum::get() const { return static_cast<int>(value_); }

float EncodeNum::getFloat() const { return bitsToFloat(value_); }

bool EncodeNum::takeChecked(std::uint32_t value, std::uint32_t check, std::uint32_t word) {
    if (word == checkWordFor(value, check)) {
        value_ = value;
        check_ = check;
        return true;
    }
    store(0);
    return false;
}

bool EncodeNum::loadNumDataIO(const DataIO& in) {
    if (in.size != kRecordSize || in.data == nullptr) return false;
    return takeChecked(getWord(in.data), getWord(in.data + 4), getWord(in.data + 8));
}

void EncodeNum::exportNumDataIO(DataIO& out) const {
    if (!out.allocate(kRecordSize)) return;
    putWord(out.data, value_);
    putWord(out.data + 4, check_);
    putWord(out.data + 8, checkWordFor(value_, check_));
}

std::string EncodeNum::exportNumString() const {
    char text[48];
    std::snprintf(text, sizeof text, "%d:%d:%d", static_cast<int>(value_), static_cast<int>(check_),
                  static_cast<int>(checkWordFor(value_, check_)));
    return text;
}

bool EncodeNum::loadNumString(const std::string& text) {
    // Value before the first colon, check number up to the next, check word all that remains.
    std::string pieces[3];
    const std::size_t first = text.find(':');
    pieces[0] = text.substr(0, first);
    if (first != std::string::npos) {
        const std::size_t second = text.find(':', first + 1);
        pieces[1] = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (second != std::string::npos) pieces[2] = text.substr(second + 1);
    }
    return takeChecked(pieceNumber(pieces[0]), pieceNumber(pieces[1]), pieceNumber(pieces[2]));
}

void EncodeNum::writeToFileKey(const std::string& key) const {
    const std::string& name = key.empty() ? defaultKeyName_ : key;
    if (name.empty()) return;
    DataIO record;
    exportNumDataIO(record);
    DataCoder* coder = DataCoder::getInstance();
    if (!coder->setUserFileDefault(name, record)) {
        // A key file that cannot be written is tried once more after a moment (another writer may have
        // held it); the second answer is not looked at.
        std::this_thread::sleep_for(std::chrono::microseconds(1));
        coder->setUserFileDefault(name, record);
    }
}

int EncodeNum::loadFromFileKey(const std::string& key) {
    const std::string& name = key.empty() ? defaultKeyName_ : key;
    if (name.empty()) return 1;
    DataIO record;
    const int code = DataCoder::getInstance()->getUserFileDefault(name, record);
    if (code != 0) return code;
    if (record.size == kRecordSize - 1) {
        // The older record form lacked the first byte of the value, which was always 0x50.
        DataIO full;
        if (!full.allocate(kRecordSize)) return 1;
        full.data[0] = 0x50;
        std::memcpy(full.data + 1, record.data, record.size);
        return loadNumDataIO(full) ? 0 : 1;
    }
    return loadNumDataIO(record) ? 0 : 1;
}
