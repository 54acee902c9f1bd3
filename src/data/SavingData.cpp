/*
 * Loads and saves named JSON documents for the classes derived from it. A load that fails moves
 * any existing file aside before starting fresh, so a later save does not overwrite it. While such
 * a file cannot be moved, saving that document is held back and the move is tried again on each
 * save.
 */
#include "data/SavingData.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "core/GameIOTools.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

void SavingData::loadDataFromJson(rapidjson::Value&) {}

void SavingData::writeDataToJson(rapidjson::Value&, rapidjson::Document::AllocatorType&) {}

void SavingData::init() {}

void SavingData::loadData() {
    rapidjson::Document document;
    GameIOTools* io = GameIOTools::getInstance();
    if (io != nullptr && io->readSavingData(name, document) && document.IsObject()) {
        loadDataFromJson(document);
        return;
    }
    // Also reached when there is no save at all; keepRefusedSave() then finds no file and returns
    // true.
    refusedSaveInPlace_ = !keepRefusedSave();
    init();
}

void SavingData::saveData() { saveTogether({this}); }

void SavingData::saveTogether(std::initializer_list<SavingData*> documents) {
    // Sized up front and never grown, because saves keeps pointers to its elements.
    std::vector<rapidjson::Document> built(documents.size());
    std::vector<std::pair<std::string, rapidjson::Document*>> saves;
    std::string names;
    std::size_t next = 0;
    for (SavingData* document : documents) {
        if (document->refusedSaveInPlace_ && !document->keepRefusedSave()) {
            BRISK_LOG_ERROR("SavingData: save \"%s\" not written: a refused save is still in its place",
                            document->name.c_str());
            continue;
        }
        rapidjson::Document& json = built[next++];
        // Makes the document an empty object, which adding members requires.
        json.Parse("{}");
        document->writeDataToJson(json, json.GetAllocator());
        saves.emplace_back(document->name, &json);
        names += (names.empty() ? "\"" : ", \"") + document->name + "\"";
    }
    if (saves.empty()) return;
    GameIOTools* io = GameIOTools::getInstance();
    // Everything goes out in one call, so a failure is reported for the whole group of names.
    if (io == nullptr || !io->writeSavingData(saves))
        BRISK_LOG_ERROR("SavingData: save %s could not be written", names.c_str());
}

bool SavingData::keepRefusedSave() {
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return true;
    const std::string path = io->savePath(name);
    if (path.empty() || !brisk::Files::shared().exists(path)) return true;
    const std::string aside = brisk::Files::shared().moveAside(path, kRefusedSuffix, kMaxRefusedKept);
    if (aside.empty()) {
        BRISK_LOG_ERROR("SavingData: refused save %s could not be kept aside", path.c_str());
        return false;
    }
    BRISK_LOG_WARN("SavingData: save %s was refused (another device or damaged); kept as %s", path.c_str(),
                   aside.c_str());
    // Lifts the block, so later saves skip the move.
    refusedSaveInPlace_ = false;
    return true;
}
