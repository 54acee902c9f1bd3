// Feeds arbitrary bytes to the font reader as a font file, then draws a few glyphs of it into the glyph
// atlas, plain, outlined and blurred (the page placement must hold every bitmap whatever size the font
// claims) and asks for kerning.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "FuzzPictures.h"
#include "engine/base/DrainPool.h"
#include "engine/render/FontFace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    makeFuzzGlCurrent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzSubfolder("package") + "fuzz.ttf";
    writeFixture(path, data, size);
    brisk::FontFace* face = new brisk::FontFace();
    if (face->init(path, 18.0f)) {
        for (char32_t codePoint : {U'A', U'g', U' ', U'\u4e2d', U'\U0001F600'}) {
            for (int look = 0; look < 3; ++look) {
                const brisk::GlyphInfo& glyph = face->glyph(codePoint, look == 1 ? 2 : 0, look == 2 ? 3 : 0);
                if (!glyph.empty &&
                    (glyph.page == nullptr || glyph.rect.origin.x < 0 || glyph.rect.origin.y < 0 ||
                     glyph.rect.origin.x + glyph.rect.size.width > brisk::FontFace::kPageSize ||
                     glyph.rect.origin.y + glyph.rect.size.height > brisk::FontFace::kPageSize))
                    std::abort();
            }
        }
        (void)face->kerning(U'A', U'V');
    }
    face->release();
    brisk::DrainPool::current().drain();
    return 0;
}
