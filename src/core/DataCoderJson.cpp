// JSON documents from files and text, member walks, and value maps to and from JSON.
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/DataCoder.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace {

// Declared ahead because lists and values convert each other: a list calls this for its elements,
// and this calls listOfJson for arrays.
brisk::Value valueOfJson(const rapidjson::Value& json, const DataCoder& coder);

brisk::ValueList listOfJson(const rapidjson::Value& array, const DataCoder& coder) {
    brisk::ValueList list;
    list.reserve(array.Size());
    for (const auto& element : array.GetArray()) list.push_back(valueOfJson(element, coder));
    return list;
}

// Members of kinds other than objects, 32-bit ints and strings keep their own kind: a number is never
// turned into text, so a value map can tell 2.5 from "2.5".
brisk::Value valueOfJson(const rapidjson::Value& json, const DataCoder& coder) {
    if (json.IsObject()) {
        brisk::ValueMap map;
        // Nested objects go through the public conversion, which calls back into valueOfJson, so
        // the rule for repeated names holds at every depth.
        coder.convertJsonMapToValueMap(json, map);
        return brisk::Value(std::move(map));
    }
    // The order of the number tests matters, since a 32-bit int also passes IsInt64 and IsNumber.
    // 5 becomes an int, 3000000000 a 64-bit int and 2.5 a double.
    if (json.IsInt()) return brisk::Value(json.GetInt());
    if (json.IsString()) return brisk::Value(std::string(json.GetString(), json.GetStringLength()));
    if (json.IsInt64()) return brisk::Value(static_cast<std::int64_t>(json.GetInt64()));
    // Unsigned integers too large for 64 signed bits also end here and become doubles, which may
    // round them.
    if (json.IsNumber()) return brisk::Value(json.GetDouble());
    if (json.IsBool()) return brisk::Value(json.GetBool());
    if (json.IsArray()) return brisk::Value(listOfJson(json, coder));
    // JSON null becomes a default-constructed value.
    return brisk::Value();
}

// Follows the names down from current. On failure *result may point at the last member reached, so
// the caller must clear it; it must also be null on entry for a walk without names to fail.
bool walkMembers(const rapidjson::Value* current, const rapidjson::Value** result, va_list names) {
    for (const char* name = va_arg(names, const char*); name != nullptr; name = va_arg(names, const char*)) {
        // FindMember may be called on objects alone, so a name below a number or an array ends the
        // walk.
        if (!current->IsObject()) return false;
        const auto member = current->FindMember(name);
        if (member == current->MemberEnd()) return false;
        current = &member->value;
        *result = current;
    }
    return *result != nullptr;
}

}  // namespace

bool DataCoder::readJsonDocFromEncodeFile(const std::string& path, rapidjson::Document& document,
                                          bool withDeviceCode, bool encoded, bool fromPackage) {
    std::string text;
    if (encoded) {
        // Here fromPackage picks the decoder: true leads to decodePositional, false to
        // deepDecodeString. A plain file takes the other branch, where withDeviceCode has no
        // effect.
        if (!readStringFromEncodeFile(path, text, withDeviceCode, fromPackage)) return false;
    } else {
        text = brisk::Files::shared().readText(path);
    }
    // A file that gives no text counts as a failure, and document is then left untouched.
    if (text.empty()) return false;
    return brisk::JsonReader::parse(document, text);
}

bool DataCoder::getJsonDocFromString(const char* text, rapidjson::Document& document) const {
    // Null is passed on as an empty text, since a string_view must not be built from a null
    // pointer.
    return brisk::JsonReader::parse(document, text != nullptr ? std::string_view(text) : std::string_view());
}

// The names must end with a null const char*. *result points into document, so it is valid only
// while that document lives and is not parsed into again.
bool DataCoder::getJsonMapFromStringByKey(const char* text, rapidjson::Document* document,
                                          const rapidjson::Value** result, ...) const {
    if (result == nullptr || document == nullptr) return false;
    *result = nullptr;
    if (!getJsonDocFromString(text, *document)) return false;
    va_list names;
    va_start(names, result);
    const bool found = walkMembers(document, result, names);
    va_end(names);
    if (!found) *result = nullptr;
    return found;
}

bool DataCoder::convertJsonMapToValueMap(const rapidjson::Value& value, brisk::ValueMap& map) const {
    // Tested before the clear, so a value that is no object leaves the caller's map as it was.
    if (!value.IsObject()) return false;
    map.clear();
    for (const auto& member : value.GetObject()) {
        std::string name(member.name.GetString(), member.name.GetStringLength());
        // A repeated name keeps its first entry.
        if (map.count(name) != 0) continue;
        // The name is moved into the map, so it must not be used after this line.
        map.emplace(std::move(name), valueOfJson(member.value, *this));
    }
    return true;
}

std::string DataCoder::writeValueMapToJsonString(const brisk::ValueMap& map) const {
    std::ostringstream out;
    _writeValueMapToString(out, map);
    return out.str();
}

bool DataCoder::writeValueMapToEncodeFile(const std::string& path, const brisk::ValueMap& map, bool withDeviceCode,
                                          bool encoded) {
    const std::string text = writeValueMapToJsonString(map);
    // The two writers take path and text in opposite order. The plain one writes no device code,
    // whatever withDeviceCode says.
    return encoded ? writeStringToEncodeFile(path, text, withDeviceCode) : writeStringToFile(text, path);
}

void DataCoder::saveValueMap(const std::string& key, const brisk::ValueMap& map) {
    const std::string name = getAndCreateUserFileNameByKey(key);
    // Without a file name nothing is written and nothing is logged here. A failed write below is
    // logged, but the caller is not told.
    if (name.empty()) return;
    if (!writeValueMapToEncodeFile(m_userDataPath + name, map, false, true))
        BRISK_LOG_WARN("DataCoder: key \"%s\" was not saved", key.c_str());
}

int DataCoder::loadJsonDoc(const std::string& key, rapidjson::Document& document) {
    const int state = checkUserFileDefaultKey(key);
    if (state != kKeyReady) return state;
    // A file that is there but cannot be decoded or parsed also answers kKeyFileMissing. The final
    // false selects deepDecodeString for the stored text.
    return readJsonDocFromEncodeFile(keyPath(key), document, false, true, false) ? kKeyReady : kKeyFileMissing;
}

std::string DataCoder::readStringFromNonGameResPackFile(const std::string& path) const {
    std::string text;
    // Opens the path as given, without the lookup of Files. An unopened file and an empty one both
    // return an empty text.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return text;
    char chunk[4096];
    // Reads until fread returns 0, so the length need not be known beforehand; a read error ends
    // the text early without a report.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    return text;
}
