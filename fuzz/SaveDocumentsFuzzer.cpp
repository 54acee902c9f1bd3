// Feeds arbitrary bytes to the loaders of the two save documents ("Level" and "Property"): first as the
// JSON text of a save object read straight into each document's state, then as a whole save file of this
// device loaded by the real documents. Whatever loads must write itself back in a form that reads back to
// the same state, and the daily refill must leave the counters it sets in range. Any difference, crash,
// leak or hang is a finding.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"
#include "data/LevelData.h"
#include "data/LevelDataState.h"
#include "data/SaveClock.h"
#include "data/UserPropertyData.h"
#include "data/UserPropertyState.h"
#include "engine/base/DrainPool.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace {

constexpr std::int64_t kFuzzSeconds = 1767225600;  // a fixed wall clock: the daily rules see one day

template <typename State>
std::string written(const State& state) {
    rapidjson::Document document(rapidjson::kObjectType);
    state.writeJson(document, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!document.Accept(writer)) std::abort();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Reads the object into a fresh state, writes it, reads that again: the two written forms must agree.
template <typename State>
void roundTrip(const rapidjson::Value& object) {
    State first;
    first.readJson(object);
    const std::string once = written(first);
    rapidjson::Document again;
    again.Parse(once.c_str());
    if (again.HasParseError() || !again.IsObject()) std::abort();
    State second;
    second.readJson(again);
    if (written(second) != once) std::abort();
}

void checkRollover(const rapidjson::Value& object) {
    UserPropertyState state;
    state.readJson(object);
    const int ballsBefore = state.ball.getValue();
    const bool ran = state.applyDailyRollover(SaveClock::today());
    if (state.free_reward_day < SaveClock::today()) std::abort();
    if (!ran) return;
    if (state.freeHeart.getValue() != 5 || state.freeShield.getValue() != 5 || !state.opendChests.empty()) std::abort();
    if (ballsBefore >= 0 && state.ball.getValue() < 5) std::abort();
    if (ballsBefore < 0 && state.ball.getValue() != ballsBefore) std::abort();
}

// The real documents over a save file holding the object: load, save, load again.
void throughTheDocuments(rapidjson::Document& object) {
    GameIOTools* io = GameIOTools::getInstance();
    rapidjson::Document copy;
    copy.CopyFrom(object, copy.GetAllocator());
    // Whatever the writer refuses, loading below must still cope with what is on disk.
    static_cast<void>(io->writeSavingData("Level", object));
    static_cast<void>(io->writeSavingData("Property", copy));
    LevelData::getInstance()->saveData();
    UserPropertyData::getInstance()->saveData();
    const std::string level = written(static_cast<LevelDataState&>(*LevelData::getInstance()));
    const std::string property = written(static_cast<UserPropertyState&>(*UserPropertyData::getInstance()));
    LevelData::destroyInstance();
    UserPropertyData::destroyInstance();
    if (written(static_cast<LevelDataState&>(*LevelData::getInstance())) != level) std::abort();
    if (written(static_cast<UserPropertyState&>(*UserPropertyData::getInstance())) != property) std::abort();
    LevelData::destroyInstance();
    UserPropertyData::destroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    SaveClock::setSecondsForTesting(kFuzzSeconds);
    brisk::Files::shared().setWritablePath(fuzzFolder());
    brisk::Files::shared().setSearchPaths({fuzzFolder()});
    GameIOTools::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document object;
    if (!brisk::JsonReader::parse(object, reinterpret_cast<const char*>(data), size) || !object.IsObject()) return 0;
    roundTrip<LevelDataState>(object);
    roundTrip<UserPropertyState>(object);
    checkRollover(object);
    throughTheDocuments(object);
    brisk::DrainPool::current().drain();
    return 0;
}
