#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Value.h"
#include "engine/math/Color.h"

// Readers of data tables: the compact text fields of a table cell ("-" for an empty field, ";" between
// groups, "|" between items) into numbers, vectors and sets, and records of a coded JSON table in the
// package (a root object with one member per record, named by the record's id). No state.
class StaticInfo {
public:
    using TextCallback = std::function<void(const char*)>;
    using RecordCallback = std::function<void(const rapidjson::Value&)>;
    using RecordFilter = std::function<bool(const rapidjson::Value&, const brisk::Value&)>;

    static constexpr const char* kEmptyField = "-";

    StaticInfo() = delete;

    [[nodiscard]] static bool loadStringsInfoToGroup(const std::string& text, const TextCallback& callback);
    [[nodiscard]] static bool loadStringsInfoToSubGroup(const std::string& text, const TextCallback& callback);
    static void loadStringInfoToIntVector(const std::string& text, std::vector<int>* out);
    [[nodiscard]] static bool loadStringInfoToShortVector(const std::string& text, std::vector<short>* out);
    static void loadStringInfoToIntSet(const std::string& text, std::set<int>* out);
    static void loadStringInfoToShortSet(const std::string& text, std::set<short>* out);
    // The items go to the targets in order until the null pointer that closes the list; targets past
    // the last item keep their values.
    [[nodiscard]] static bool loadStringsInfoToInt(const char* text, ...);
    [[nodiscard]] static bool loadStringsInfoToFloat(const char* text, ...);
    [[nodiscard]] static bool loadStringsInfoToShort(const char* text, ...);

    static void loadBaseInfo(const std::string& name, const RecordCallback& callback);
    // Answers the id of the record after the one found, "" when it was the last or none was found.
    static std::string loadOneBaseInfoByID(const std::string& name, const std::string& id,
                                           const RecordCallback& callback);
    // Loads the run of records from `startId` (the first when empty) that the filter accepts; answers the
    // id where the run stopped, "" after the last record.
    static std::string loadGroupBaseInfos(const std::string& name, const std::string& startId,
                                          const RecordFilter& filter, const brisk::Value& argument,
                                          const RecordCallback& callback);

    static brisk::Rgb8 getColorFromHexString(const std::string& text);
};
