#pragma once

#include <string>
#include <vector>

// The parsed text of one frame-animation description ("Animation/Frame/<name>"): a JSON object with
// "texture" (an atlas base name, or an array of them), "delay" (seconds per frame) and "frames" (frame
// names in play order). Anything else in the document is ignored.
struct FrameDescription {
    std::vector<std::string> atlases;
    float delay = 0.0f;
    std::vector<std::string> frames;

    // Parses `text`. A document that does not parse, or whose root is not an object, has no members;
    // array elements and members of the wrong type are skipped. Returns false when the text was not a
    // JSON object (the description is then empty).
    [[nodiscard]] static bool parse(const std::string& text, FrameDescription& out);
};
