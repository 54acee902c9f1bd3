#pragma once

#include <string>

#include "engine/base/Value.h"

namespace brisk {

// XML property lists: the atlas descriptions, polygon files and our stored settings use them.
// The root must be a dictionary. Integers become Int values, reals Double, <true/>/<false/> Bool,
// <string>, <date> and <data> String (data stays base64 text), <dict> Map and <array> List.
class PropertyList {
public:
    [[nodiscard]] static bool parse(const std::string& xml, ValueMap& out);
    // Reads a file by name (through the search paths) or by absolute path.
    [[nodiscard]] static bool readFile(const std::string& nameOrPath, ValueMap& out);
    // Keys are written sorted, so the same map always gives the same text.
    static std::string toText(const ValueMap& map);
    [[nodiscard]] static bool writeFile(const std::string& path, const ValueMap& map);
};

}  // namespace brisk
