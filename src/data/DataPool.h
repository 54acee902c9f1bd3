#pragma once

#include <new>

#include "data/DataUnits.h"

// Binds a pool to its record type: createUnit builds a `Record` from the record object.
template <typename Record>
class DataPool : public DataUnits {
public:
    DataUnit* createUnit(const rapidjson::Value& record) override { return new (std::nothrow) Record(record); }

    Record* findRecord(int id) const { return static_cast<Record*>(findUnit(id)); }
    Record* findRecordByIndex(unsigned int index) const { return static_cast<Record*>(findUnitByIndex(index)); }
};
