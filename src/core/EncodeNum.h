#pragma once

#include <cstdint>
#include <string>

struct DataIO;

// One 32-bit number, an int or the bits of a float, with a check number drawn afresh at every change
// and a default key under which the key store keeps it. Its 12-byte record (value, check number,
// check word; little-endian) and its text form "value:check:word" are what the key store writes; a
// record whose check word does not match is refused.
class EncodeNum {
public:
    // Constant of every record and text form: records written under another mask are refused.
    static constexpr std::uint32_t kRecordMask = 0x6C3A95E7u;
    static constexpr std::uint32_t kRecordSize = 12;

    EncodeNum();
    explicit EncodeNum(int value);
    // The value comes from `loadNumString`; a text that is not accepted leaves 0.
    explicit EncodeNum(const std::string& text);
    virtual ~EncodeNum() = default;
    EncodeNum(const EncodeNum&) = default;
    EncodeNum& operator=(const EncodeNum&) = default;

    virtual bool set(int value);
    virtual bool setFloat(float value);
    // Adds as a 32-bit int, wrapping modulo 2^32.
    virtual bool gain(int delta);
    // Reads the value as a float, adds, and stores the sum's bits.
    virtual bool gainFloat(float delta);
    virtual int get() const;
    virtual float getFloat() const;
    [[nodiscard]] virtual bool loadNumString(const std::string& text);
    virtual std::string exportNumString() const;
    // Releases what `out` held and fills it with a new owned 12-byte record.
    virtual void exportNumDataIO(DataIO& out) const;
    // Takes a 12-byte record. Another size: refused, value unchanged. A wrong check word: refused and
    // the value becomes 0.
    [[nodiscard]] virtual bool loadNumDataIO(const DataIO& in);

    void setDefaultKeyName(const std::string& name) { defaultKeyName_ = name; }
    const std::string& getDefaultKeyName() const { return defaultKeyName_; }

    // Stores and loads the record under a key of the key store; an empty key means the default key
    // name. `loadFromFileKey` answers the key-store code (0 read, 1 absent or refused, 2, 3).
    void writeToFileKey(const std::string& key) const;
    int loadFromFileKey(const std::string& key);

    std::uint32_t checkNumber() const { return check_; }

private:
    static std::uint32_t checkWordFor(std::uint32_t value, std::uint32_t check) {
        return value ^ check ^ kRecordMask;
    }
    // Takes a value with its check, as a record or a text carries them.
    bool takeChecked(std::uint32_t value, std::uint32_t check, std::uint32_t word);
    void store(std::uint32_t bits);

    std::uint32_t value_ = 0;
    std::uint32_t check_ = 0;
    std::string defaultKeyName_;
};
