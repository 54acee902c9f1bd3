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

#include "FuzzFolder.h"
#include "core/DataCoder.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) std::abort();
}

const std::string& writable() {
    static const std::string folder = fuzzSubfolder("writable");
    return folder;
}
const std::string& outside() {
    static const std::string folder = fuzzSubfolder("outside");
    return folder;
}
const std::string& package() {
    static const std::string folder = fuzzSubfolder("package");
    return folder;
}

std::string withFolders(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 2 < text.size() && text[i + 2] == '/') {
            const char which = text[i + 1];
            const std::string* folder = which == 'W' ? &writable() : which == 'O' ? &outside() : which == 'P' ? &package() : nullptr;
            if (folder != nullptr) {
                out += *folder;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The writable folder as each input finds it: a source file and the three links out.
void resetWritable() {
    std::error_code ignored;
    fs::remove_all(writable(), ignored);
    fs::create_directories(writable() + "folder", ignored);
    writeFixture(writable() + "source.txt", "batch source\nline two\n");
    fs::create_directory_symlink(outside(), writable() + "out", ignored);
    fs::create_directory_symlink(outside() + "sub", writable() + "deep", ignored);
    fs::create_symlink(outside() + "kept.txt", writable() + "kept-link", ignored);
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    DataCoder::getInstance();
    std::error_code ignored;
    fs::create_directories(outside() + "sub", ignored);
    writeFixture(outside() + "kept.txt", "kept");
    fs::create_directories(package() + "tables", ignored);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataCoder* coder = DataCoder::getInstance();
    resetWritable();
    const std::string list = withFolders(std::string(reinterpret_cast<const char*>(data), size));

    // The coded list of a package file: lines without their ends, none of them empty.
    writeFixture(package() + "tables/files.txt", list);
    std::vector<std::string> lines;
    coder->readStringLinesFromEncodeFile("tables/files.txt", lines, false);
    for (const std::string& line : lines)
        check(!line.empty() && line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);

    // The batch conversions, in both directions, over the same pairs.
    writeFixture(package() + DataCoder::kBatchListFile, list);
    coder->startEncode();
    coder->startDecode();

    check(entriesOf(outside()) == (std::vector<std::string>{"kept.txt", "sub"}));
    check(entriesOf(outside() + "sub").empty());
    check(brisk::Files::shared().readText(outside() + "kept.txt") == "kept");
    check(entriesOf(fuzzFolder()) == (std::vector<std::string>{"outside", "package", "writable"}));
    return 0;
}
