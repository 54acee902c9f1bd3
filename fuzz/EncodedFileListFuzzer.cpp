// Feeds arbitrary bytes as lists of files: as the coded list a package file holds (its lines through
// the coded line reader) and as the list of the batch conversions, whose pairs name a file to read and
// a file to write. Every write must stay in the writable folder: beside it lies a folder of no root that
// links inside the writable folder lead to (a folder link, a link whose ".." climbs out, a link to a
// file), and after both conversions that folder must hold exactly what it held before.
//
// The folders of this process are not known to the input, so "$W/", "$O/" and "$P/" in it stand for
// the writable folder, the outside folder and the package folder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "FuzzOutsideFolder.h"
#include "core/DataCoder.h"

namespace {

namespace fs = std::filesystem;

// The writable folder as each input finds it: a source file and the three links out.
void resetWritable() {
    std::error_code ignored;
    fs::remove_all(fuzzWritableFolder(), ignored);
    fs::create_directories(fuzzWritableFolder() + "folder", ignored);
    writeFixture(fuzzWritableFolder() + "source.txt", "batch source\nline two\n");
    fs::create_directory_symlink(fuzzOutsideFolder(), fuzzWritableFolder() + "out", ignored);
    fs::create_directory_symlink(fuzzOutsideFolder() + "sub", fuzzWritableFolder() + "deep", ignored);
    fs::create_symlink(fuzzOutsideFolder() + "kept.txt", fuzzWritableFolder() + "kept-link", ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    DataCoder::getInstance();
    std::error_code ignored;
    fs::create_directories(fuzzOutsideFolder() + "sub", ignored);
    writeFixture(fuzzOutsideFolder() + "kept.txt", "kept");
    fs::create_directories(fuzzPackageFolder() + "tables", ignored);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataCoder* coder = DataCoder::getInstance();
    resetWritable();
    const std::string list = withFuzzFolders(std::string(reinterpret_cast<const char*>(data), size));

    // The coded list of a package file: lines without their ends, none of them empty.
    writeFixture(fuzzPackageFolder() + "tables/files.txt", list);
    std::vector<std::string> lines;
    coder->readStringLinesFromEncodeFile("tables/files.txt", lines, false);
    for (const std::string& line : lines)
        FUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);

    // The batch conversions, in both directions, over the same pairs.
    writeFixture(fuzzPackageFolder() + DataCoder::kBatchListFile, list);
    coder->startEncode();
    coder->startDecode();

    FUZZ_CHECK(fuzzFolderEntries(fuzzOutsideFolder()) == (std::vector<std::string>{"kept.txt", "sub"}));
    FUZZ_CHECK(fuzzFolderEntries(fuzzOutsideFolder() + "sub").empty());
    FUZZ_CHECK(brisk::Files::shared().readText(fuzzOutsideFolder() + "kept.txt") == "kept");
    FUZZ_CHECK(fuzzFolderEntries(fuzzFolder()) == (std::vector<std::string>{"outside", "package", "writable"}));
    return 0;
}
