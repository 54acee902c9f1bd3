// Feeds arbitrary text to the text controller: as the style file "config.json" of the language's text
// folder in the package, and as one tag's text file. Every style the file names is found by name, the unnamed and "default" styles always exist, and a tag's text is a zero-free piece
// of its file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"
#include "core/LabelConfig.h"
#include "engine/base/JsonReader.h"
#include "ui/TextController.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    GameIOTools::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TextController* texts = TextController::getInstance();
    const std::string folder = fuzzSubfolder("package/" + texts->textFolder().substr(0, texts->textFolder().size() - 1));
    writeFixture(folder + TextController::kStyleFile, text);
    texts->preloadConfigs();
    (void)texts->getLabelConfig("");
    (void)texts->getLabelConfig(TextController::kDefaultStyle);
    rapidjson::Document document;
    if (brisk::JsonReader::parse(document, text) && document.IsObject()) {
        for (const auto& member : document.GetObject()) {
            const LabelConfig& style = texts->getLabelConfig(std::string(member.name.GetString(), member.name.GetStringLength()));
            if (style.outlineSize > 0 && !style.hasOutline()) std::abort();
        }
    }

    writeFixture(folder + "fuzztag", text);
    const std::string found = texts->getTextByTag("fuzztag");
    if (found.find('\0') != std::string::npos || text.find(found) == std::string::npos) std::abort();
    return 0;
}
