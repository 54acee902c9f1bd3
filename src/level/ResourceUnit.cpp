#include "level/ResourceUnit.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/GameIOTools.h"
#include "data/JsonMembers.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "level/LevelLimits.h"

namespace {

// A record name that stays one file inside its folder.
bool isSafeRecordName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

ResourceUnit::ResourceUnit(const rapidjson::Value& value) { JsonMembers::readText(value, "name", name); }

ResourceUnit::ResourceUnit(const std::string& recordName) : name(recordName) {}

void ResourceUnit::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    JsonMembers::writeTextRef(value, allocator, "name", name);
}

bool ResourceUnit::parseLevelText(rapidjson::Document& document, const std::string& text) {
    return brisk::JsonReader::parse(document, text) && document.IsObject() && document.MemberCount() > 0;
}

std::string ResourceUnit::toJsonText() const {
    rapidjson::Document document(rapidjson::kObjectType);
    writeDataToJson(document, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool ResourceUnit::loadJson(rapidjson::Document& document, const std::string& type, const std::string& name) {
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return false;
    const std::string base = std::string(kResourceFolder) + type + name;
    std::string path = io->getCorrectFilePath(base + kPackedExtension);
    if (path.empty()) path = io->getCorrectFilePath(base + kPlainExtension);
    if (path.empty()) return false;
    std::string text;
    GameIOTools::unzipSecretFromFullPath(text, path);
    std::string reason;
    if (!LevelLimits::documentWithinLimit(text.size(), reason)) {
        BRISK_LOG_WARN("ResourceUnit: %s refused: %s", path.c_str(), reason.c_str());
        return false;
    }
    rapidjson::Document read;
    if (!parseLevelText(read, text)) return false;
    if (!LevelLimits::elementsWithinLimits(read, reason)) {
        BRISK_LOG_WARN("ResourceUnit: %s refused: %s", path.c_str(), reason.c_str());
        return false;
    }
    document.Swap(read);
    return true;
}

bool ResourceUnit::saveData() const {
    if (!isSafeRecordName(name)) {
        BRISK_LOG_WARN("ResourceUnit: refused to save a record named \"%s\": not a plain file name", name.c_str());
        return false;
    }
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return false;
    const std::string text = toJsonText();
    const std::string base = io->getDataRootPath() + "Res/" + getResourceType() + name;
    const bool packed = GameIOTools::zipSecretToFullPath(text, base + kPackedExtension);
    const bool plain = brisk::Files::shared().writeText(base + kPlainExtension, text);
    return packed && plain;
}
