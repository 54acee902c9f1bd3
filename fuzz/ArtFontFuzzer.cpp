// Feeds arbitrary text to the art-font reader as a font file of the package, over a catalog holding a
// few frames. Every character the font maps must have a frame of the catalog, and laying a row of all
// of them out must add one sprite per character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "FuzzPictures.h"
#include "engine/base/DrainPool.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Node.h"
#include "ui/ArtFont.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    makeFuzzGlCurrent();
    writeFuzzPng(fuzzSubfolder("package") + "digits.png", 40, 8);
    brisk::Texture* texture = brisk::TextureStore::shared().addImage("digits.png");
    if (texture == nullptr) std::abort();
    for (int digit = 0; digit < 10; ++digit) {
        brisk::FrameCatalog::shared().addFrame(
            brisk::ImageFrame::create(texture, brisk::Rect(4.0f * digit, 0.0f, 4.0f, 8.0f)),
            "digit" + std::to_string(digit) + ".png");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFixture(fuzzSubfolder("package") + "font.json", data, size);
    ArtFont* font = ArtFont::create("font.json");
    if (font == nullptr) std::abort();
    std::string text;
    for (int c = 0; c < 256; ++c) {
        if (font->getFrame(static_cast<char>(c)) != nullptr) text.push_back(static_cast<char>(c));
    }
    if (text.size() != font->charCount()) std::abort();
    brisk::Node* row = brisk::Node::create();
    row->retain();
    font->layOutRow(row, text, -0.5f);
    if (row->children().size() != text.size()) std::abort();
    row->release();
    brisk::DrainPool::current().drain();
    return 0;
}
