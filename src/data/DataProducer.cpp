#include "data/DataProducer.h"

#include "core/GameIOTools.h"
#include "engine/base/JsonReader.h"

DataUnit* DataProducer::findProduce(int id) {
    if (DataUnit* held = findUnit(id)) return held;
    std::string text;
    if (GameIOTools* io = GameIOTools::getInstance()) {
        io->readJsonBuffer(text, kProduceFolder + m_produceName + "/" + std::to_string(id));
    }
    rapidjson::Document document;
    // A missing or broken file is no record: building one from a non-object would only invent id 0.
    if (!brisk::JsonReader::parse(document, text) || !document.IsObject()) return nullptr;
    DataUnit* unit = createUnit(document);
    if (unit == nullptr) return nullptr;
    unit->autorelease();
    holdUnit(unit);
    return unit;
}

void DataProducer::removeProduce(int id) { dropUnit(id); }
