// Feeds arbitrary text to the CSV road of the data tables: lines split into cells at commas, each row
// through every pool's column layout, each cell through the integer and colour readers. An integer cell
// must read as a text stream reads an int (clamped to 32 bits); a layout refuses a short row untouched.
#include <rapidjson/document.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "data/CsvRows.h"

namespace {

std::vector<CsvRows::Row> rowsOf(const std::string& text) {
    std::vector<CsvRows::Row> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        CsvRows::Row row;
        std::string cell;
        std::istringstream cells(line);
        while (std::getline(cells, cell, ',')) row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// What `std::istream >> int` gives for the cell, spelled out with strtoll.
int expectedInteger(const std::string& cell, int fallback) {
    std::size_t at = 0;
    while (at < cell.size() && std::isspace(static_cast<unsigned char>(cell[at]))) ++at;
    if (at == cell.size()) return fallback;
    std::size_t digits = at;
    if (digits < cell.size() && (cell[digits] == '+' || cell[digits] == '-')) ++digits;
    if (digits == cell.size() || !std::isdigit(static_cast<unsigned char>(cell[digits]))) return 0;
    errno = 0;
    const long long wide = std::strtoll(cell.c_str() + at, nullptr, 10);
    if (wide > INT_MAX) return INT_MAX;
    if (wide < INT_MIN) return INT_MIN;
    return static_cast<int>(wide);
}

using Layout = bool (*)(const CsvRows::Row&, rapidjson::Value&, CsvRows::Allocator&);
struct Shape {
    Layout layout;
    std::size_t cells;
};
const Shape kShapes[] = {{CsvRows::ballSkin, CsvRows::kBallSkinCells},
                         {CsvRows::levelList, CsvRows::kLevelListCells},
                         {CsvRows::level, CsvRows::kLevelCells},
                         {CsvRows::levelS, CsvRows::kLevelSCells},
                         {CsvRows::shop, CsvRows::kShopCells}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const CsvRows::Row& row : rowsOf(std::string(reinterpret_cast<const char*>(data), size))) {
        rapidjson::Document document(rapidjson::kObjectType);
        for (const Shape& shape : kShapes) {
            rapidjson::Value object(rapidjson::kObjectType);
            const bool made = shape.layout(row, object, document.GetAllocator());
            if (made != (row.size() >= shape.cells)) std::abort();
            if (!made && object.MemberCount() != 0) std::abort();
        }
        for (const std::string& cell : row) {
            if (CsvRows::readInteger(cell, -3) != expectedInteger(cell, -3)) std::abort();
            int rgb[3] = {255, 255, 255};
            CsvRows::readColour(cell, rgb);
            for (int channel : rgb) {
                if (channel < 0 || channel > 255) std::abort();
            }
        }
    }
    return 0;
}
