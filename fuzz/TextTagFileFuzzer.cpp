// Feeds arbitrary language tags, text tags and tag-file bytes to the text controller. The first two bytes
// are the lengths of the language tag and of the tag that follow; the rest is the content of the tag
// file, put in the package's text folder of that language. The language folder must stay one plain
// name inside "Text/", the tag's text must be the bytes between the file's first two zero bytes (or the
// tag itself when the tag would leave the folder), and a text inserted under a tag must read back up to
// its first zero byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"
#include "ui/TextController.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The text a tag file holds: between its first and second zero byte, else empty.
std::string heldText(const std::string& file) {
    const std::size_t first = file.find('\0');
    if (first == std::string::npos) return std::string();
    const std::size_t second = file.find('\0', first + 1);
    return file.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzFolderForFiles();
    GameIOTools::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t at = 2;
    const std::size_t languageLength = std::min<std::size_t>(data[0], size - at);
    const std::string language(bytes + at, languageLength);
    at += languageLength;
    const std::size_t tagLength = std::min<std::size_t>(data[1], size - at);
    const std::string tag(bytes + at, tagLength);
    at += tagLength;
    const std::string file(bytes + at, size - at);

    TextController* texts = TextController::getInstance();
    texts->setLanguageTag(language);
    const std::string& folder = texts->textFolder();
    check(folder.rfind("Text/", 0) == 0 && folder.back() == '/');
    const std::string name = folder.substr(5, folder.size() - 6);
    check(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
          name.find('\0') == std::string::npos);

    // A tag that would leave the text folder is never looked up; it shows as itself.
    const bool plainTag = !tag.empty() && tag.find('/') == std::string::npos && tag.find('\0') == std::string::npos &&
                          tag != "." && tag != "..";
    if (plainTag) writeFixture(fuzzSubfolder("package") + folder + tag, file);
    const std::string shown = texts->getTextByTag(tag);
    if (plainTag) {
        const std::string found = GameIOTools::getInstance()->getCorrectFilePath(folder + tag);
        if (found.rfind(fuzzSubfolder("package"), 0) == 0) check(shown == heldText(file));
        if (texts->insertText(tag, file)) check(texts->getTextByTag(tag) == file.substr(0, file.find('\0')));
        // Each input leaves no file behind: the folders would fill up over a run.
        std::error_code ignored;
        std::filesystem::remove(fuzzSubfolder("package") + folder + tag, ignored);
        std::filesystem::remove(GameIOTools::getInstance()->getDataRootPath() + folder + tag, ignored);
    }
    TextController::destroyInstance();
    return 0;
}
