#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Counted.h"

namespace brisk {
class ImageFrame;
class Node;
class Sprite;
}  // namespace brisk

// A bitmap art font: one sprite frame per character (one byte). The font holds a reference to every
// frame in it.
class ArtFont : public brisk::Counted {
public:
    static ArtFont* create();
    // Null when the file does not exist; a file that is not a JSON object gives an empty font. Each
    // member with a non-empty name and a string value maps the name's first byte to the catalog frame of
    // that name; frames missing from the catalog are skipped, later members replace earlier ones.
    static ArtFont* create(const std::string& fileName);
    bool init() { return true; }
    bool initWithFile(const std::string& fileName);
    ~ArtFont() override;

    brisk::ImageFrame* getFrame(char c) const;
    // A null frame is ignored; the same frame again changes nothing.
    void insertChar(char c, brisk::ImageFrame* frame);
    std::size_t charCount() const { return frames_.size(); }

    // Adds one sprite per character of `text` that the font has to `parent`, side by side from x 0,
    // then shifts the row by `alignment` times its width (-0.5 centres it). `dress` sees each glyph
    // once it is a child. Returns the row's width.
    float layOutRow(brisk::Node* parent, const std::string& text, float alignment,
                    const std::function<void(brisk::Sprite*)>& dress = {}) const;

private:
    std::map<char, brisk::ImageFrame*> frames_;
};
