#pragma once

#include <rapidjson/document.h>

#include <cstdint>

// An additive increase and a multiplier in ten-thousandths above 1 (500 is a factor of 1.05), read from
// and written to a JSON object under a key as {"increase": i, "multiple": m}.
class IncrementLoader {
public:
    static constexpr float kMultipleUnit = 0.0001f;

    IncrementLoader() = default;
    virtual ~IncrementLoader() = default;

    // Fields change only for members that are 32-bit integers; a key that is missing or does not hold an
    // object changes nothing.
    void readJson(const rapidjson::Value& object, const char* key);
    // Appends the pair under `key` (copied into the document); a target that is not an object gets nothing.
    void writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator, const char* key) const;
    float getMultiple() const { return 1.0f + static_cast<float>(m_multiple) * kMultipleUnit; }
    // Export to a script table; empty (no script engine here).
    virtual void exportScriptTable(void* scriptState, const char* key) const;

    std::int32_t m_increase = 0;
    std::int32_t m_multiple = 0;
};
