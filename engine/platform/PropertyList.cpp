/*
 * Converts between XML property list text and trees of Value, using pugixml for the XML itself.
 * Reading loads the text into a document, then readDict and readNode call each other down the
 * tree; writing goes the other way through writeMap and writeValue, and the finished document is
 * saved to a string. A failure at any depth returns false through every level above it, and parse
 * then empties the result, so callers get the whole dictionary or an empty one. No state is kept
 * between calls.
 */
#include "engine/platform/PropertyList.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace brisk {

namespace {

// Bounds the mutual recursion of readDict and readNode, so deeply nested input is refused before
// it can use up the stack. The root dictionary is depth 0: a value at depth 64 is still read, one
// at 65 fails the whole parse.
constexpr int kMaxNestingDepth = 64;

bool readNode(const pugi::xml_node& node, Value& out, int depth);

// Pairs keys and values by document order: a key element sets haveKey, and the next element is its
// value. `<key>a</key><integer>3</integer>` gives out["a"] = 3. A duplicate key keeps the later
// value. On failure `out` may hold the entries read so far; parse clears them.
bool readDict(const pugi::xml_node& dict, ValueMap& out, int depth) {
    if (depth > kMaxNestingDepth) return false;
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node child = dict.first_child(); child; child = child.next_sibling()) {
        // Comments and stray text between the elements are not entries.
        if (child.type() != pugi::node_element) continue;
        if (std::string(child.name()) == "key") {
            key = child.text().get();
            haveKey = true;
            continue;
        }
        if (!haveKey) return false;
        Value value;
        if (!readNode(child, value, depth + 1)) return false;
        out[key] = std::move(value);
        haveKey = false;
    }
    // A last key without a value makes the dictionary malformed.
    return !haveKey;
}

bool readNode(const pugi::xml_node& node, Value& out, int depth) {
    if (depth > kMaxNestingDepth) return false;
    std::string name = node.name();
    if (name == "dict") {
        ValueMap map;
        // The depth is passed on unchanged because the dictionary sits at its node's own level;
        // only its children add one.
        if (!readDict(node, map, depth)) return false;
        out = Value(std::move(map));
    } else if (name == "array") {
        ValueList list;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value item;
            if (!readNode(child, item, depth + 1)) return false;
            list.push_back(std::move(item));
        }
        out = Value(std::move(list));
    } else if (name == "string" || name == "date" || name == "data") {
        out = Value(std::string(node.text().get()));
    } else if (name == "integer") {
        // strtoll gives 0 for text that does not start with a number, and clamps values beyond 64
        // bits to the nearest limit.
        out = Value(static_cast<std::int64_t>(std::strtoll(node.text().get(), nullptr, 10)));
    } else if (name == "real") {
        out = Value(std::strtod(node.text().get(), nullptr));
    } else if (name == "true") {
        out = Value(true);
    } else if (name == "false") {
        out = Value(false);
    } else {
        // An unknown element fails the parse instead of being skipped, which would leave its key
        // without a value.
        return false;
    }
    return true;
}

std::string formatDouble(double v) {
    char buffer[64];
    // 17 significant digits are enough to read back exactly the same double: 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buffer, sizeof(buffer), "%.17g", v);
    return buffer;
}

void writeValue(pugi::xml_node parent, const Value& value);

void writeMap(pugi::xml_node dict, const ValueMap& map) {
    // Sorts pointers to avoid copying the keys; they stay valid because the map is not changed
    // here.
    std::vector<const std::string*> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(&entry.first);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* key : keys) {
        dict.append_child("key").text().set(key->c_str());
        writeValue(dict, map.at(*key));
    }
}

void writeValue(pugi::xml_node parent, const Value& value) {
    switch (value.type()) {
        // Property lists have no null element, so a null is written as an empty string and comes
        // back as a String.
        case Value::Type::Null: parent.append_child("string"); break;
        case Value::Type::Bool: parent.append_child(value.asBool() ? "true" : "false"); break;
        case Value::Type::Int: parent.append_child("integer").text().set(value.asString().c_str()); break;
        case Value::Type::Float:
        case Value::Type::Double: parent.append_child("real").text().set(formatDouble(value.asDouble()).c_str()); break;
        case Value::Type::String: parent.append_child("string").text().set(value.asString().c_str()); break;
        case Value::Type::Map: writeMap(parent.append_child("dict"), value.asMap()); break;
        case Value::Type::List: {
            pugi::xml_node array = parent.append_child("array");
            for (const Value& item : value.asList()) writeValue(array, item);
            break;
        }
    }
}

}  // namespace

bool PropertyList::parse(const std::string& xml, ValueMap& out) {
    out.clear();
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size());
    if (!result) {
        BRISK_LOG_WARN("PropertyList: not XML (%s at %td)", result.description(), result.offset);
        return false;
    }
    pugi::xml_node root = document.child("plist");
    // A bare dict as the document's root is accepted too, but when there is a plist element only
    // its direct child counts.
    pugi::xml_node dict = root ? root.child("dict") : document.child("dict");
    if (!dict) {
        BRISK_LOG_WARN("PropertyList: no root dictionary");
        return false;
    }
    if (!readDict(dict, out, 0)) {
        out.clear();
        BRISK_LOG_WARN("PropertyList: malformed dictionary");
        return false;
    }
    return true;
}

bool PropertyList::readFile(const std::string& nameOrPath, ValueMap& out) {
    out.clear();
    std::string text = Files::shared().readText(nameOrPath);
    if (text.empty()) return false;
    return parse(text, out);
}

std::string PropertyList::toText(const ValueMap& map) {
    pugi::xml_document document;
    // Appended first because nodes are saved in order and an XML declaration must open the
    // document.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("plist");
    root.append_attribute("version") = "1.0";
    writeMap(root.append_child("dict"), map);
    std::ostringstream stream;
    document.save(stream, "  ");
    return stream.str();
}

bool PropertyList::writeFile(const std::string& path, const ValueMap& map) {
    return Files::shared().writeText(path, toText(map));
}

}  // namespace brisk
