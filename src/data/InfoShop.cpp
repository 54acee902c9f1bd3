/*
 * Fills one shop row from its JSON record.
 */
#include "data/InfoShop.h"

#include "data/JsonMembers.h"

InfoShop::InfoShop(const rapidjson::Value& record) : DataUnit(record) {
    JsonMembers::readInt(record, "type", type);
    JsonMembers::readText(record, "title", title);
    JsonMembers::readText(record, "text", text);
    JsonMembers::readText(record, "icon", icon);
    // readInt needs a std::int32_t to write to, so the value passes through this local, and
    // itemType changes only when the read succeeds.
    std::int32_t kind = kBall;
    if (JsonMembers::readInt(record, "itemType", kind)) itemType = static_cast<ItemType>(kind);
    itemNumber.readJson(record, "itemNumber");
}
