#pragma once

#include <rapidjson/document.h>

#include "engine/base/Counted.h"

// Base of reference-counted loaders of data-driven values; its export operations write nothing.
class DataLoader : public brisk::Counted {
public:
    static DataLoader* create() { return brisk::createInitialised<DataLoader>(); }
    bool init() { return true; }
    ~DataLoader() override = default;
    virtual void writeJson(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator);
    // Export to a script table; this system registers no script engine, so it is empty.
    virtual void exportScriptTable(void* scriptState);
};
