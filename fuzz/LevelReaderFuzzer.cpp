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

#include "core/SecretCodec.h"
#include "engine/base/Log.h"
#include "level/MonsterAnimation.h"
#include "level/ResourceLevel.h"
#include "world/PhysicsPolygonBuilder.h"

// The fuzzer has no package and no presentation kit: polygon monsters find no outline file and every
// monster finds no animation, as when those files are missing.
void PhysicsPolygonBuilder::createPolygon(const std::string&, PhysicsPolygonList& polygons, bool, bool) const {
    polygons.clear();
}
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
    brisk::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readLevel(std::string(reinterpret_cast<const char*>(data), size));
    std::string inflated;
    SecretCodec::decompress(data, size, inflated);  // what the level loader does with a file's bytes
    readLevel(inflated);
    return 0;
}
