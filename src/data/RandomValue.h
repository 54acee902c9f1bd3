#pragma once

#include <rapidjson/document.h>

#include <cstdint>

// An inclusive random range read from and written to a JSON object under a key as {"min": a, "max": b}.
// A value that has read nothing draws from [0, 0].
class RandomValue {
public:
    RandomValue() = default;
    virtual ~RandomValue() = default;

    // Bounds change only for members that are 32-bit integers; afterwards min and max are swapped when
    // min is the larger, whether or not the key was found.
    void readJson(const rapidjson::Value& object, const char* key);
    void writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator, const char* key) const;
    // Uniform over [min, max] from the engine's shared random engine.
    int getRandom() const;
    virtual void exportScriptTable(void* scriptState, const char* key) const;

    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
};
