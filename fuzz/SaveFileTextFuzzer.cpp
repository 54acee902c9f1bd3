// The save-file reader from the plain side: the input is the JSON text a save holds, put through the
// save file's compression before the read (so the fuzzer is not stopped at inflating, as raw bytes are).
// The compressed text is read as it is, then, when it is an object, encoded with this device's code as
// the game writes it: that save must read back to the same document, from bytes and from the save file
// of the game's file store, and be loaded by the two save documents without harm.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"
#include "core/SaveFileFormat.h"
#include "core/SecretCodec.h"
#include "data/LevelData.h"
#include "data/SaveClock.h"
#include "data/UserPropertyData.h"
#include "engine/base/DrainPool.h"
#include "engine/base/JsonReader.h"

namespace {

constexpr std::int64_t kFuzzSeconds = 1767225600;  // a fixed wall clock: the daily rules see one day

// The same document, reals allowed to differ in their last bits: the JSON reader's quick number parse
// is not always correctly rounded (its full-precision mode is not safe on crafted exponents), so a real
// may come back one step off. Depth is bounded by the reader's nesting cap.
bool sameDocument(const rapidjson::Value& a, const rapidjson::Value& b) {
    if (a.IsDouble() || b.IsDouble()) {
        if (!a.IsNumber() || !b.IsNumber()) return false;
        const double x = a.GetDouble(), y = b.GetDouble();
        return x == y || std::fabs(x - y) <= 1e-15 * std::max(std::fabs(x), std::fabs(y));
    }
    if (a.GetType() != b.GetType()) return false;
    if (a.IsObject()) {
        if (a.MemberCount() != b.MemberCount()) return false;
        for (auto i = a.MemberBegin(), j = b.MemberBegin(); i != a.MemberEnd(); ++i, ++j) {
            if (i->name != j->name || !sameDocument(i->value, j->value)) return false;
        }
        return true;
    }
    if (a.IsArray()) {
        if (a.Size() != b.Size()) return false;
        for (rapidjson::SizeType k = 0; k < a.Size(); ++k) {
            if (!sameDocument(a[k], b[k])) return false;
        }
        return true;
    }
    return a == b;
}

void writeSave(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeFixture(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    SaveClock::setSecondsForTesting(kFuzzSeconds);
    useFuzzFolderForFiles();
    GameIOTools::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameIOTools* io = GameIOTools::getInstance();
    const std::string& device = io->getDeviceCode();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> packed;
    if (!SecretCodec::compress(text, packed)) std::abort();

    rapidjson::Document plain;
    const bool isObject = brisk::JsonReader::parse(plain, text) && plain.IsObject();
    rapidjson::Document read;
    if (SaveFileFormat::decode(packed.data(), packed.size(), device, read)) {
        // Taken as it stands only when it already names this device.
        if (!isObject) std::abort();
        const auto member = plain.FindMember(SaveFileFormat::kDeviceMember);
        if (member == plain.MemberEnd() || !member->value.IsString() || device != member->value.GetString())
            std::abort();
    }
    if (!isObject) return 0;

    std::vector<std::uint8_t> encoded;
    if (!SaveFileFormat::encode(plain, device, encoded)) {
        // Only a real JSON cannot spell (the reader takes some huge spellings as infinite) stops it.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        if (plain.Accept(writer)) std::abort();
        return 0;
    }
    rapidjson::Document back;
    if (!SaveFileFormat::decode(encoded.data(), encoded.size(), device, back)) std::abort();
    if (!sameDocument(back, plain)) std::abort();
    const std::string expected = SaveFileFormat::compactText(back);

    for (const char* name : {"Level", "Property"}) {
        writeSave(io->savePath(name), encoded);
        rapidjson::Document stored;
        if (!io->readSavingData(name, stored) || SaveFileFormat::compactText(stored) != expected) std::abort();
    }
    LevelData::getInstance()->saveData();
    UserPropertyData::getInstance()->saveData();
    LevelData::destroyInstance();
    UserPropertyData::destroyInstance();
    brisk::DrainPool::current().drain();
    return 0;
}
