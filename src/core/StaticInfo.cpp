/*
 * Turns delimited text cells into numbers, containers or callbacks, and walks JSON tables record
 * by record. The cell readers share one path: the empty mark is checked first, then DataCoder cuts
 * the text and each number goes through atoi. The table readers parse the named file afresh on
 * each call and keep nothing, so the text and records handed to a callback must not be held after
 * the call.
 */
#include "core/StaticInfo.h"

#include <cstdarg>
#include <cstdlib>

#include "core/DataCoder.h"

namespace {

std::vector<std::string> piecesOf(const std::string& text, char flag) {
    std::vector<std::string> pieces;
    DataCoder::getInstance()->cutStringByFlag(text, pieces, flag);
    return pieces;
}

// Items are read as the engine's variant value reads an int from text: the leading number, as atoi.
int itemNumber(const std::string& item) { return std::atoi(item.c_str()); }

// Keeps the low 16 bits instead of clamping: 70000 & 0xFFFF is 4464, and 40000 becomes -25536 once
// it is read as signed.
short itemShort(const std::string& item) { return static_cast<short>(itemNumber(item) & 0xFFFF); }

bool eachPiece(const std::string& text, char flag, const StaticInfo::TextCallback& callback) {
    if (text == StaticInfo::kEmptyField) return false;
    const std::vector<std::string> pieces = piecesOf(text, flag);
    if (callback) {
        for (const std::string& piece : pieces) callback(piece.c_str());
    }
    return !pieces.empty();
}

// Serves vectors and sets alike: insert at end() appends to a vector and is only a hint to a set.
// The result counts items read, not elements kept, so "3|3|5" puts two numbers in a set and still
// gives 3.
template <typename Container, typename Convert>
std::size_t fillItems(const std::string& text, Container* out, Convert convert) {
    if (out == nullptr) return 0;
    out->clear();
    if (text == StaticInfo::kEmptyField) return 0;
    const std::vector<std::string> items = piecesOf(text, '|');
    for (const std::string& item : items) out->insert(out->end(), convert(item));
    return items.size();
}

// The pointers must be of type Target* and end with a null one, as a va_list carries neither types
// nor a count. With "5|7" and three targets, the third is fetched, but next is then 2 and the loop
// ends. Surplus items are ignored.
template <typename Target, typename Convert>
bool fillTargets(const char* text, va_list targets, Convert convert) {
    if (text == nullptr || std::string(text) == StaticInfo::kEmptyField) return false;
    const std::vector<std::string> items = piecesOf(text, '|');
    if (items.empty()) return false;
    std::size_t next = 0;
    for (Target* target = va_arg(targets, Target*); target != nullptr && next < items.size();
         target = va_arg(targets, Target*)) {
        *target = convert(items[next++]);
    }
    return true;
}

// The coded table as a document; one that cannot be read or parsed, or whose root is not an object, has
// no records.
bool readTable(const std::string& name, rapidjson::Document& document) {
    // The root check guards the callers, since FindMember and GetObject require an object.
    return DataCoder::getInstance()->readJsonDocFromEncodeFile(name, document, false, true, true) &&
           document.IsObject();
}

std::string idOf(const rapidjson::Value& record) {
    if (!record.IsObject()) return std::string();
    const auto id = record.FindMember("id");
    if (id == record.MemberEnd() || !id->value.IsString()) return std::string();
    return std::string(id->value.GetString(), id->value.GetStringLength());
}

// Upper case is tested first because those letters also lie within 58 to 127, where 87 is
// subtracted for lower case: 'B' gives 11 and so does 'b' (98 - 87).
int colourDigit(unsigned char c) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 58 && c <= 127) return c - 87;
    return c - 48;
}

}  // namespace

bool StaticInfo::loadStringsInfoToGroup(const std::string& text, const TextCallback& callback) {
    return eachPiece(text, ';', callback);
}

bool StaticInfo::loadStringsInfoToSubGroup(const std::string& text, const TextCallback& callback) {
    return eachPiece(text, '|', callback);
}

void StaticInfo::loadStringInfoToIntVector(const std::string& text, std::vector<int>* out) {
    fillItems(text, out, itemNumber);
}

bool StaticInfo::loadStringInfoToShortVector(const std::string& text, std::vector<short>* out) {
    return fillItems(text, out, itemShort) > 0;
}

void StaticInfo::loadStringInfoToIntSet(const std::string& text, std::set<int>* out) { fillItems(text, out, itemNumber); }

void StaticInfo::loadStringInfoToShortSet(const std::string& text, std::set<short>* out) {
    fillItems(text, out, itemShort);
}

// The text is a plain pointer because va_start does not allow a reference as the last named
// parameter.
bool StaticInfo::loadStringsInfoToInt(const char* text, ...) {
    va_list targets;
    va_start(targets, text);
    const bool ok = fillTargets<int>(text, targets, itemNumber);
    va_end(targets);
    return ok;
}

bool StaticInfo::loadStringsInfoToFloat(const char* text, ...) {
    va_list targets;
    va_start(targets, text);
    // The item's int value, so a fraction is dropped: "2.5" gives 2.0.
    const bool ok = fillTargets<float>(text, targets, [](const std::string& item) {
        return static_cast<float>(itemNumber(item));
    });
    va_end(targets);
    return ok;
}

bool StaticInfo::loadStringsInfoToShort(const char* text, ...) {
    va_list targets;
    va_start(targets, text);
    const bool ok = fillTargets<short>(text, targets, itemShort);
    va_end(targets);
    return ok;
}

void StaticInfo::loadBaseInfo(const std::string& name, const RecordCallback& callback) {
    rapidjson::Document table;
    if (!readTable(name, table) || !callback) return;
    for (const auto& member : table.GetObject()) callback(member.value);
}

std::string StaticInfo::loadOneBaseInfoByID(const std::string& name, const std::string& id,
                                            const RecordCallback& callback) {
    rapidjson::Document table;
    if (!readTable(name, table)) return std::string();
    const auto found = table.FindMember(rapidjson::Value(id.data(), static_cast<rapidjson::SizeType>(id.size())));
    if (found == table.MemberEnd()) return std::string();
    if (callback) callback(found->value);
    // The next record is the one that follows in the document, whatever its id.
    const auto next = found + 1;
    return next == table.MemberEnd() ? std::string() : idOf(next->value);
}

// The filter ends the run rather than skipping records: if 1 and 2 pass and 3 fails, the callback
// gets 1 and 2, and "3" is returned as the next startId. A caller's loop must stop on "", since an
// empty startId begins again at the first record.
std::string StaticInfo::loadGroupBaseInfos(const std::string& name, const std::string& startId,
                                           const RecordFilter& filter, const brisk::Value& argument,
                                           const RecordCallback& callback) {
    rapidjson::Document table;
    if (!readTable(name, table)) return std::string();
    auto member = table.MemberBegin();
    if (!startId.empty()) {
        member = table.FindMember(rapidjson::Value(startId.data(), static_cast<rapidjson::SizeType>(startId.size())));
        if (member == table.MemberEnd()) return std::string();
    }
    for (; member != table.MemberEnd(); ++member) {
        if (filter && !filter(member->value, argument)) return idOf(member->value);
        if (callback) callback(member->value);
    }
    return std::string();
}

// "FF8000" gives 255, 128 and 0; text of another length, such as "#FF8000", gives white.
brisk::Rgb8 StaticInfo::getColorFromHexString(const std::string& text) {
    if (text.size() != 6) return brisk::Rgb8::white();
    auto channel = [&text](std::size_t at) {
        const int high = colourDigit(static_cast<unsigned char>(text[at]));
        const int low = colourDigit(static_cast<unsigned char>(text[at + 1]));
        return static_cast<std::uint8_t>((high * 16 + low) & 0xFF);
    };
    return {channel(0), channel(2), channel(4)};
}
