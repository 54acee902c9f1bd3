#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "engine/base/Counted.h"

// Base of every static table record: an integer id taken from the record's "id" member. A record
// without an integer "id" (or with one beyond 32 bits) gets id 0, so all such records share one id and
// the first of them in a file wins.
class DataUnit : public brisk::Counted {
public:
    explicit DataUnit(const rapidjson::Value& record);
    DataUnit() = default;
    ~DataUnit() override = default;

    // The id in decimal, with a leading "-" when negative.
    std::string idStr() const { return std::to_string(id); }

    std::int32_t id = 0;
};
