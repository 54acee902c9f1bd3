// Feeds arbitrary text to the property-list reader, then to the stored settings that keep it. A list
// that reads must write a text that reads back to the same text; settings over any file must answer
// every typed getter (values out of a type's range clamp, never overflow) and write a file that reads
// back as settings.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    brisk::ValueMap map;
    const bool parsed = brisk::PropertyList::parse(text, map);
    if (parsed) {
        const std::string written = brisk::PropertyList::toText(map);
        brisk::ValueMap again;
        if (!brisk::PropertyList::parse(written, again) || brisk::PropertyList::toText(again) != written)
            std::abort();
    }

    const std::string folder = fuzzSubfolder("writable/settings");
    const std::string path = folder + brisk::Settings::kFileName;
    writeFixture(path, text);
    {
        brisk::Settings settings(path);
        for (const auto& entry : map) {
            (void)settings.getBool(entry.first);
            (void)settings.getInt(entry.first);
            (void)settings.getFloat(entry.first);
            (void)settings.getDouble(entry.first);
            (void)settings.getString(entry.first);
        }
        settings.setInt("fuzz", 7);
        if (!settings.flush()) std::abort();
    }
    brisk::Settings reread(path);
    if (reread.getInt("fuzz") != 7) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
