// Feeds arbitrary bytes to the level reader, both as the decoded text of a level file and as the
// compressed file itself (also through the level loader, whose documents must keep the level limits),
// and builds the level tree from every document that loads. The tree must then
// write itself back in a form that reads back to the same tree: any difference, crash, leak or hang is
// a finding.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "level/LevelLimits.h"
#include "level/ResourceLevel.h"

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
    // The reader runs on the game's own file layer, over a package and a data folder of its own, so it
    // never reads or writes anything else. The package holds the outline of polygon monster type 6; the
    // monsters' animations are missing, as they may be.
    static const std::string root = fuzzFolder();
    brisk::Files& files = brisk::Files::shared();
    files.setSearchPaths({root + "package/"});
    files.setWritablePath(root + "writable/");
    // The harness writes its own package, which stands outside the writable folder.
    files.addOutputRoot(root + "package/");
    std::error_code ignored;
    std::filesystem::create_directories(root + "package/Data/Res/Level", ignored);
    if (!files.createDirectory(root + "package/Physics/Polygon") || !files.createDirectory(root + "writable") ||
        !std::filesystem::is_directory(root + "package/Data/Res/Level")) {
        std::abort();
    }
    const bool written = files.writeText(root + "package/Physics/Polygon/monster_6.plist",
                                         "<plist><dict><key>polygons</key><array><array><string>{-48,-48}</string>"
                                         "<string>{48,-48}</string><string>{48,48}</string></array></array></dict></plist>");
    if (!written) std::abort();
    brisk::setLogToStderr(false);
    GameIOTools::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readLevel(std::string(reinterpret_cast<const char*>(data), size));
    std::string inflated;
    GameIOTools::unzipSecretFromBytes(inflated, data, static_cast<long>(size));  // the loader's decoding
    readLevel(inflated);
    // The bytes as a level file of the package: what the loader takes stays within the level limits.
    static const std::string file = fuzzFolder() + "package/Data/Res/Level/fuzz.res";
    if (!brisk::Files::shared().writeBytes(file, data, size)) std::abort();
    rapidjson::Document loaded;
    std::string reason;
    if (ResourceUnit::loadJson(loaded, ResourceLevel::resourceType, "fuzz") &&
        (!LevelLimits::documentWithinLimit(inflated.size(), reason) || !LevelLimits::elementsWithinLimits(loaded, reason))) {
        std::abort();
    }
    return 0;
}
