// Feeds arbitrary bytes to the level reader, both as the decoded text of a level file and as the
// compressed file itself, and builds the level tree from every document that loads. The tree must then
// write itself back in a form that reads back to the same tree: any difference, crash, leak or hang is
// a finding.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GameIOTools.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "level/MonsterAnimation.h"
#include "level/ResourceLevel.h"
#include "platform/SystemManager.h"

// The fuzzer runs without a Java host: the device services answer with the base's defaults.
SystemManager* SystemManager::getInstance() {
    struct WithoutHost : SystemManager {};
    static WithoutHost services;
    return &services;
}

// Nor the presentation kit: monsters find no animation, as when a description is missing.
FrameResource* MonsterAnimation::find(const std::string&) { return nullptr; }
void MonsterAnimation::retain(FrameResource*) {}
void MonsterAnimation::release(FrameResource*) {}

namespace {

std::string written(const ResourceLevel& level) {
    rapidjson::Document document(rapidjson::kObjectType);
    level.writeDataToJson(document, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!document.Accept(writer)) std::abort();  // every stored value must be writable JSON
    return std::string(buffer.GetString(), buffer.GetSize());
}

void readLevel(const std::string& text) {
    rapidjson::Document document;
    if (!ResourceUnit::parseLevelText(document, text)) return;
    ResourceLevel* level = new ResourceLevel(document);
    if (level->borderL > level->borderR || level->borderB > level->borderT) std::abort();
    const std::string first = written(*level);

    rapidjson::Document again;
    if (!ResourceUnit::parseLevelText(again, first)) std::abort();
    ResourceLevel* reread = new ResourceLevel(again);
    if (written(*reread) != first) std::abort();
    reread->release();
    level->release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Monsters look for their polygon files through the file layer: give it an empty package and data
    // folder of its own, so the fuzzer never reads or writes anything else.
    static std::string root = "/tmp/level-fuzzer-XXXXXX";
    if (::mkdtemp(root.data()) == nullptr) std::abort();
    brisk::Files::shared().setSearchPaths({root + "/"});
    brisk::Files::shared().setWritablePath(root + "/");
    brisk::setLogToStderr(false);
    GameIOTools::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readLevel(std::string(reinterpret_cast<const char*>(data), size));
    std::string inflated;
    GameIOTools::unzipSecretFromBytes(inflated, data, static_cast<long>(size));
    readLevel(inflated);
    return 0;
}
