/*
 * Maps the cells of a table row to named members of a JSON record, with one function for each
 * table layout. Each layout checks the row length first, which makes the fixed cell indexes below
 * it valid, then adds its members through the shared helpers for numbers, texts and colours. The
 * target must already be a JSON object without these members, because AddMember does not look for
 * duplicates.
 */
#include "data/CsvRows.h"

#include <cctype>
#include <sstream>

#include "core/GameIOTools.h"

namespace {

constexpr int kWhite = 255;
constexpr int kLowByte = 0xFF;

using Allocator = CsvRows::Allocator;

// StringRef keeps only the pointer, so the name must outlive the document, as a literal does.
void addInt(rapidjson::Value& object, const char* name, int value, Allocator& allocator) {
    object.AddMember(rapidjson::StringRef(name), rapidjson::Value(value), allocator);
}

void addText(rapidjson::Value& object, const char* name, const std::string& cell, Allocator& allocator) {
    // Up to the cell's first zero byte, copied: the row does not have to outlive the document.
    const std::string text = cell.substr(0, cell.find('\0'));
    rapidjson::Value value;
    // Passing the allocator makes rapidjson copy the characters; otherwise the value would point
    // into the local text, which ends with this call.
    value.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    object.AddMember(rapidjson::StringRef(name), value, allocator);
}

void addColour(rapidjson::Value& object, const char* name, const std::string& cell, Allocator& allocator) {
    int rgb[3];
    CsvRows::readColour(cell, rgb);
    rapidjson::Value colour(rapidjson::kObjectType);
    addInt(colour, "r", rgb[0], allocator);
    addInt(colour, "g", rgb[1], allocator);
    addInt(colour, "b", rgb[2], allocator);
    object.AddMember(rapidjson::StringRef(name), colour, allocator);
}

}  // namespace

int CsvRows::readInteger(const std::string& cell, int fallback) {
    // Starts true so that an empty cell counts as blank. Blanks are settled before the stream
    // read, which would give them 0 instead of the fallback.
    bool blank = true;
    // The cast matters because isspace is undefined for negative char values.
    for (char c : cell) blank = blank && std::isspace(static_cast<unsigned char>(c));
    if (blank) return fallback;
    std::istringstream stream(cell);
    int value = 0;
    stream >> value;  // a failed read gives 0, an overflow the nearest limit
    return value;
}

// White is set first and then overwritten piece by piece: "300;16" gives 44 (300 & 255), 16 and an
// untouched 255. Pieces after the third are ignored.
void CsvRows::readColour(const std::string& cell, int rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = kWhite;
    std::vector<std::string> pieces;
    GameIOTools::cutStringByFlag(cell, pieces, ';', " ");
    for (std::size_t i = 0; i < pieces.size() && i < 3; ++i) rgb[i] = readInteger(pieces[i], 0) & kLowByte;
}

bool CsvRows::ballSkin(const Row& row, rapidjson::Value& object, Allocator& allocator) {
    if (row.size() < kBallSkinCells) return false;
    addInt(object, "id", readInteger(row[0], 0), allocator);
    // Only a blank cell becomes 1 here; a written 0 stays 0.
    addInt(object, "framesDead", readInteger(row[2], 1), allocator);
    addInt(object, "full_collection", readInteger(row[4], 0), allocator);
    addInt(object, "ads_collection", readInteger(row[5], 0), allocator);
    addInt(object, "type", readInteger(row[3], 0), allocator);
    addText(object, "tag", row[1], allocator);
    return true;
}

bool CsvRows::levelList(const Row& row, rapidjson::Value& object, Allocator& allocator) {
    if (row.size() < kLevelListCells) return false;
    addInt(object, "id", readInteger(row[0], 0), allocator);
    addInt(object, "type", readInteger(row[1], 0), allocator);
    addInt(object, "levelId", readInteger(row[2], 0), allocator);
    return true;
}

// Members are not added in column order, so a changed column must be followed by its index, not by
// its place in this list. Cells beyond the thirteenth are ignored.
bool CsvRows::level(const Row& row, rapidjson::Value& object, Allocator& allocator) {
    if (row.size() < kLevelCells) return false;
    addInt(object, "id", readInteger(row[0], 0), allocator);
    addInt(object, "reward0", readInteger(row[6], 0), allocator);
    addInt(object, "reward1", readInteger(row[7], 0), allocator);
    addInt(object, "reward2", readInteger(row[8], 0), allocator);
    addInt(object, "unlock", readInteger(row[9], 0), allocator);
    addInt(object, "needKey", readInteger(row[10], 0), allocator);
    addText(object, "name", row[1], allocator);
    addText(object, "title", row[2], allocator);
    addText(object, "cover", row[3], allocator);
    addText(object, "music", row[5], allocator);
    addText(object, "leaderboard_android", row[11], allocator);
    addText(object, "leaderboard_ios", row[12], allocator);
    addColour(object, "color", row[4], allocator);
    return true;
}

// Cells 6 and 7 hold skin and needClear here, where the level layout has reward0 and reward1, so
// rows of the two tables cannot be exchanged.
bool CsvRows::levelS(const Row& row, rapidjson::Value& object, Allocator& allocator) {
    if (row.size() < kLevelSCells) return false;
    addInt(object, "id", readInteger(row[0], 0), allocator);
    addInt(object, "skin", readInteger(row[6], 0), allocator);
    addInt(object, "needClear", readInteger(row[7], 0), allocator);
    // This layout has no columns for the rewards and unlock, so they are written as 0.
    for (const char* fixed : {"reward0", "reward1", "reward2", "unlock"}) addInt(object, fixed, 0, allocator);
    addText(object, "name", row[1], allocator);
    addText(object, "title", row[2], allocator);
    addText(object, "cover", row[3], allocator);
    addText(object, "music", row[5], allocator);
    addText(object, "leaderboard_android", row[8], allocator);
    addText(object, "leaderboard_ios", row[9], allocator);
    addColour(object, "color", row[4], allocator);
    return true;
}

// Cells 2 and 6 are not used, but they still count towards the required length.
bool CsvRows::shop(const Row& row, rapidjson::Value& object, Allocator& allocator) {
    if (row.size() < kShopCells) return false;
    addInt(object, "id", readInteger(row[0], 0), allocator);
    addInt(object, "type", readInteger(row[1], 0), allocator);
    addText(object, "title", row[3], allocator);
    addText(object, "text", row[4], allocator);
    addText(object, "icon", row[5], allocator);
    addInt(object, "itemType", readInteger(row[7], 0), allocator);
    addInt(object, "itemNumber", readInteger(row[8], 0), allocator);
    return true;
}
