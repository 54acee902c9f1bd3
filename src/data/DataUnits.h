#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "data/DataUnit.h"

// Base of every static table ("pool"): records loaded once from "Data/Static/Pool/<name>" (".xson"
// encoded, else ".json") and kept in ascending id order. The map holds one reference on each record.
// A document that is not an object, a pool member that is not an array and elements that are not
// objects load nothing for those parts; nothing is reported. GL thread only.
class DataUnits {
public:
    static constexpr const char* kPoolFolder = "Data/Static/Pool/";

    DataUnits() = default;
    DataUnits(const DataUnits&) = delete;
    DataUnits& operator=(const DataUnits&) = delete;
    virtual ~DataUnits();

    // A new record built from one element of the pool array, or null.
    virtual DataUnit* createUnit(const rapidjson::Value& record);
    // The CSV road of the tables; the base does nothing and gives false.
    virtual void preloadStaticDataCSV(const std::string& name);
    virtual bool createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                                    rapidjson::Document::AllocatorType& allocator);

    // Clears the pool and fills it from the pool file of `name`; the first record of an id wins.
    void preloadStaticData(const std::string& name);
    // Fills the pool from a document text (what preloadStaticData reads), clearing it first.
    void loadFromText(const std::string& text, const std::string& name);

    DataUnit* findUnit(int id) const;
    // The record at `index` in ascending id order, or null past the end. Linear in `index`.
    DataUnit* findUnitByIndex(unsigned int index) const;
    void getAllUnitId(std::vector<int>& ids) const;
    std::size_t unitCount() const { return units_.size(); }
    void clearAllData();

protected:
    // For tables filled record by record: the map takes one reference on `unit` under the unit's own id;
    // false (nothing taken) when that id is already held.
    bool holdUnit(DataUnit* unit);
    // Releases and forgets the record of `id`; false when none is held.
    bool dropUnit(int id);

private:
    std::map<int, DataUnit*> units_;
};
