/*
 * Fills the id under which DataUnits keys each record.
 */
#include "data/DataUnit.h"

#include "data/JsonMembers.h"

DataUnit::DataUnit(const rapidjson::Value& record) { JsonMembers::readInt(record, "id", id); }
