#pragma once

#include <map>
#include <string>

#include "engine/base/Counted.h"

namespace brisk {
class ImageFrame;
}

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

private:
    std::map<char, brisk::ImageFrame*> frames_;
};
