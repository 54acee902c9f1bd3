// Feeds arbitrary bytes to zip extraction as an archive in the data folder, extracted into a folder of
// it. Whatever the entries are named, nothing may be written outside that folder; an archive that was
// refused is kept, one that was extracted is gone.
#include <cstdint>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"

namespace {

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
    return names;
}

// What the writable folder and the process folder held before any extraction.
std::set<std::string> writableBefore;
std::set<std::string> topBefore;
std::set<std::string> rootBefore;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    const std::string root = GameIOTools::getInstance()->getDataRootPath();
    writableBefore = entriesOf(fuzzFolder() + "writable");
    topBefore = entriesOf(fuzzFolder());
    rootBefore = entriesOf(root);
    // The data root must be a folder of its own below the writable folder for the checks to see a climb.
    if (root.rfind(fuzzFolder() + "writable/", 0) != 0 || writableBefore.empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameIOTools* io = GameIOTools::getInstance();
    const std::string root = io->getDataRootPath();
    writeFixture(root + "in.zip", data, size);
    const bool extracted = io->unzipFile("in.zip", "out/deep/", "");
    const bool archiveLeft = std::filesystem::exists(root + "in.zip");
    if (extracted == archiveLeft) std::abort();
    const std::set<std::string> inRoot = entriesOf(root);
    const std::set<std::string> inOut = entriesOf(root + "out");
    for (const std::string& name : inRoot) {
        if (name != "out" && name != "in.zip" && rootBefore.count(name) == 0) std::abort();
    }
    if (inOut.size() > 1 || (inOut.size() == 1 && *inOut.begin() != "deep")) std::abort();
    if (entriesOf(fuzzFolder() + "writable") != writableBefore || entriesOf(fuzzFolder()) != topBefore) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(root + "out", ignored);
    std::filesystem::remove(root + "in.zip", ignored);
    return 0;
}
