#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

// The column layouts that turn one row of a comma-separated table (already split into cells) into the
// JSON record object its pool file would hold. Member names are literals; every text value is copied
// into the document with its allocator, so the row may go as soon as the call returns.
class CsvRows {
public:
    using Row = std::vector<std::string>;
    using Allocator = rapidjson::Document::AllocatorType;

    static constexpr std::size_t kBallSkinCells = 6;
    static constexpr std::size_t kLevelListCells = 3;
    static constexpr std::size_t kLevelCells = 13;
    static constexpr std::size_t kLevelSCells = 10;
    static constexpr std::size_t kShopCells = 9;

    // Each answers false, leaving `object` untouched, for a row shorter than its layout.
    static bool ballSkin(const Row& row, rapidjson::Value& object, Allocator& allocator);
    static bool levelList(const Row& row, rapidjson::Value& object, Allocator& allocator);
    static bool level(const Row& row, rapidjson::Value& object, Allocator& allocator);
    static bool levelS(const Row& row, rapidjson::Value& object, Allocator& allocator);
    static bool shop(const Row& row, rapidjson::Value& object, Allocator& allocator);

    // A cell read as a text stream reads an int: leading blanks skipped, sign and digits up to the first
    // other character; a blank cell gives `fallback`, one that does not start with a number 0, and one
    // beyond 32 bits the nearest limit.
    static int readInteger(const std::string& cell, int fallback);
    // "r;g;b" with blanks ignored and empty pieces dropped; each piece keeps its low 8 bits; a missing
    // piece leaves 255.
    static void readColour(const std::string& cell, int rgb[3]);
};
