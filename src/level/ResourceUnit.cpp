/*
 * Loads, parses and saves level records as JSON text. loadJson either takes the document that
 * loadJsonAhead had read on a worker thread or finds and reads the file itself; both ways go
 * through readDocument, so the same limits hold. A single static slot carries the read ahead from
 * one call to the other. Saving runs from writeDataToJson through toJsonText to two files, one
 * packed and one plain.
 */
#include "level/ResourceUnit.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>

#include "core/GameIOTools.h"
#include "data/JsonMembers.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/base/WorkerResult.h"
#include "engine/platform/Files.h"
#include "level/LevelLimits.h"

namespace {

// A record name that stays one file inside its folder.
bool isSafeRecordName(const std::string& name) {
    // The ".." is looked for anywhere in the name, so "a..b" is refused as well.
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// "Data/Res/<type><name>.res", else ".json"; empty when neither exists.
std::string findDocument(const std::string& type, const std::string& name) {
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return std::string();
    // For the type "Default/" and the name "x" the first path tried is "Data/Res/Default/x.res".
    const std::string base = std::string(ResourceUnit::kResourceFolder) + type + name;
    std::string path = io->getCorrectFilePath(base + ResourceUnit::kPackedExtension);
    if (path.empty()) path = io->getCorrectFilePath(base + ResourceUnit::kPlainExtension);
    return path;
}

// Reads and parses a found document; any thread (it touches only the file and its own document).
bool readDocument(rapidjson::Document& document, const std::string& path) {
    std::string text;
    GameIOTools::unzipSecretFromFullPath(text, path);
    std::string reason;
    // The size is checked on the decoded text, before the cost of parsing it; the element counts
    // can only be checked afterwards, on the parsed tree.
    if (!LevelLimits::documentWithinLimit(text.size(), reason)) {
        BRISK_LOG_WARN("ResourceUnit: %s refused: %s", path.c_str(), reason.c_str());
        return false;
    }
    // Parsing goes into a local document that is swapped in only after both limit checks, so a
    // refused file leaves the caller's document as it was.
    rapidjson::Document read;
    if (!ResourceUnit::parseLevelText(read, text)) return false;
    if (!LevelLimits::elementsWithinLimits(read, reason)) {
        BRISK_LOG_WARN("ResourceUnit: %s refused: %s", path.c_str(), reason.c_str());
        return false;
    }
    document.Swap(read);
    return true;
}

// A level document read on a worker thread for the next loadJson of its type and name.
struct DocumentAhead {
    std::string type;
    std::string name;
    std::shared_ptr<brisk::WorkerResult<rapidjson::Document>> read;
};

// The read ahead waiting for its loadJson; GL thread.
std::unique_ptr<DocumentAhead>& documentAhead() {
    static std::unique_ptr<DocumentAhead> ahead;
    return ahead;
}

}  // namespace

ResourceUnit::ResourceUnit(const rapidjson::Value& value) { JsonMembers::readText(value, "name", name); }

ResourceUnit::ResourceUnit(const std::string& recordName) : name(recordName) {}

void ResourceUnit::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    JsonMembers::writeTextRef(value, allocator, "name", name);
}

bool ResourceUnit::parseLevelText(rapidjson::Document& document, const std::string& text) {
    // The order of the tests matters: only an object may be asked for its member count.
    return brisk::JsonReader::parseInPlace(document, text) && document.IsObject() && document.MemberCount() > 0;
}

std::string ResourceUnit::toJsonText() const {
    rapidjson::Document document(rapidjson::kObjectType);
    // The document holds the names by reference, so it stays local and becomes text before this
    // call returns.
    writeDataToJson(document, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool ResourceUnit::loadJson(rapidjson::Document& document, const std::string& type, const std::string& name) {
    // Moving the pointer out empties the slot whatever follows. When type and name match but the
    // read failed, the call returns false without trying the file again.
    const std::unique_ptr<DocumentAhead> ahead = std::move(documentAhead());
    if (ahead && ahead->type == type && ahead->name == name) {
        if (!ahead->read->wait()) return false;
        document.Swap(ahead->read->value());
        return true;
    }
    const std::string path = findDocument(type, name);
    return !path.empty() && readDocument(document, path);
}

void ResourceUnit::loadJsonAhead(const std::string& type, const std::string& name) {
    auto ahead = std::make_unique<DocumentAhead>();
    ahead->type = type;
    ahead->name = name;
    const std::string path = findDocument(type, name);
    // A file that isn't found still fills the slot, with a result that has already failed, so the
    // matching loadJson returns false without a second search. The lambda copies the path because
    // it can run after this call has returned.
    ahead->read = path.empty() ? brisk::WorkerResult<rapidjson::Document>::failed()
                               : brisk::WorkerResult<rapidjson::Document>::start(
                                     [path](rapidjson::Document& document) { return readDocument(document, path); });
    documentAhead() = std::move(ahead);
}

const rapidjson::Document* ResourceUnit::jsonAhead(const std::string& type, const std::string& name) {
    const std::unique_ptr<DocumentAhead>& ahead = documentAhead();
    if (!ahead || ahead->type != type || ahead->name != name || !ahead->read->wait()) return nullptr;
    // The pointer looks into the slot, so it holds only until the next loadJson, loadJsonAhead or
    // dropJsonAhead.
    return &ahead->read->value();
}

void ResourceUnit::dropJsonAhead() { documentAhead().reset(); }

bool ResourceUnit::hasJsonAhead() { return documentAhead() != nullptr; }

bool ResourceUnit::saveData() const {
    if (!isSafeRecordName(name)) {
        BRISK_LOG_WARN("ResourceUnit: refused to save a record named \"%s\": not a plain file name", name.c_str());
        return false;
    }
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return false;
    const std::string text = toJsonText();
    const std::string base = io->getDataRootPath() + "Res/" + getResourceType() + name;
    // Both writes are tried before the results are joined, so a failed packed file doesn't keep
    // the plain one from being written. A false result can therefore leave one new file behind.
    const bool packed = GameIOTools::zipSecretToFullPath(text, base + kPackedExtension);
    const bool plain = brisk::Files::shared().writeText(base + kPlainExtension, text);
    return packed && plain;
}
