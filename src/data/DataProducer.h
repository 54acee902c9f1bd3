#pragma once

#include <string>

#include "data/DataUnits.h"

// A table whose records are loaded one file per record on first request, then held:
// "Data/Static/Produce/<name>/<id>" (".xson" encoded, else ".json"). Records are keyed by their own
// "id", so a file whose id differs from its file name is read again on every request for that name.
class DataProducer : public DataUnits {
public:
    static constexpr const char* kProduceFolder = "Data/Static/Produce/";
    static constexpr const char* kDefaultName = "default";

    DataProducer() : m_produceName(kDefaultName) {}
    explicit DataProducer(const std::string& name) : m_produceName(name) {}
    ~DataProducer() override = default;

    // The held record, else one read from its file (autoreleased; held when its id is free). A file that
    // is missing or does not hold a JSON object gives null.
    DataUnit* findProduce(int id);
    // Releases the record held under `id`; nothing when none is.
    void removeProduce(int id);
    const std::string& produceName() const { return m_produceName; }

private:
    std::string m_produceName;
};
