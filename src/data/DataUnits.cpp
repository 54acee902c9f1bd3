/*
 * Loads a table file into a map of records keyed by id and answers lookups from it. Loading
 * empties the map first, then parses the text, finds the array named after the pool and passes
 * each object to the virtual createUnit. The map owns one reference on each record, released when
 * the record is dropped or the table is cleared or destroyed.
 */
#include "data/DataUnits.h"

#include <iterator>

#include "core/GameIOTools.h"
#include "data/JsonMembers.h"
#include "engine/base/JsonReader.h"

DataUnits::~DataUnits() { clearAllData(); }

DataUnit* DataUnits::createUnit(const rapidjson::Value& record) { return new (std::nothrow) DataUnit(record); }

void DataUnits::preloadStaticDataCSV(const std::string&) {}

bool DataUnits::createJasonUnitCSV(const std::vector<std::string>&, rapidjson::Value&,
                                   rapidjson::Document::AllocatorType&) {
    return false;
}

void DataUnits::preloadStaticData(const std::string& name) {
    clearAllData();
    std::string text;
    if (GameIOTools* io = GameIOTools::getInstance()) io->readJsonBuffer(text, kPoolFolder + name);
    loadFromText(text, name);
}

void DataUnits::loadFromText(const std::string& text, const std::string& name) {
    // Clearing comes before parsing, so a text that fails to parse leaves the pool empty.
    clearAllData();
    rapidjson::Document document;
    if (!brisk::JsonReader::parse(document, text)) return;
    const rapidjson::Value* records = JsonMembers::find(document, name.c_str());
    if (records == nullptr || !records->IsArray()) return;
    for (const rapidjson::Value& record : records->GetArray()) {
        if (!record.IsObject()) continue;
        DataUnit* unit = createUnit(record);
        if (unit == nullptr) continue;
        // The record's creation reference becomes the map's; a repeated id is dropped at once.
        if (!units_.emplace(unit->id, unit).second) unit->release();
    }
}

DataUnit* DataUnits::findUnit(int id) const {
    auto it = units_.find(id);
    return it == units_.end() ? nullptr : it->second;
}

DataUnit* DataUnits::findUnitByIndex(unsigned int index) const {
    if (index >= units_.size()) return nullptr;
    // With ids -1, 5 and 9, index 1 gives the record of 5.
    return std::next(units_.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

void DataUnits::getAllUnitId(std::vector<int>& ids) const {
    ids.clear();
    ids.reserve(units_.size());
    for (const auto& entry : units_) ids.push_back(entry.first);
}

void DataUnits::clearAllData() {
    std::map<int, DataUnit*> held;
    held.swap(units_);  // a record's destructor may look at its pool; it finds it empty, not half-freed
    for (auto& entry : held) entry.second->release();
}

bool DataUnits::holdUnit(DataUnit* unit) {
    if (unit == nullptr || !units_.emplace(unit->id, unit).second) return false;
    // Unlike loading, this adds a reference, because the caller keeps its own.
    unit->retain();
    return true;
}

bool DataUnits::dropUnit(int id) {
    auto it = units_.find(id);
    if (it == units_.end()) return false;
    DataUnit* unit = it->second;
    // The entry goes before the release, so a record destroyed by it is no longer in the map.
    units_.erase(it);
    unit->release();
    return true;
}
