// The save-file reader from the plain side: the input is the JSON text a save holds, put through the
// save file's compression before the read (so the fuzzer is not stopped at inflating, as raw bytes are).
// The compressed text is read as it is, then, when it is an object, encoded with this device's code as
// the game writes it: that save must read back to the same document, from bytes and from the save file
// of the game's file store, and be loaded by the two save documents without harm.
#include <rapidjson/document.h>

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
    if (!SaveFileFormat::encode(plain, device, encoded)) std::abort();
    rapidjson::Document back;
    if (!SaveFileFormat::decode(encoded.data(), encoded.size(), device, back)) std::abort();
    const std::string expected = SaveFileFormat::compactText(back);
    if (expected != SaveFileFormat::compactText(plain)) std::abort();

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
