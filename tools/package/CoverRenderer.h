#pragma once

#include <memory>
#include <string>

#include "tools/package/FramePainter.h"

namespace brisk {
class RenderView;
class StageRenderer;
}  // namespace brisk

// Draws a level's cover from the level itself: its gameplay view, built from the package as the game
// builds it, run for a moment so the ball sits in its start bucket, drawn through the game's renderer on
// an offscreen surface whose width holds the design width at the cover's side; the square with the
// ball's start in its lower part and the way ahead above it is the cover. Works on a package whose levels, pictures and tables are already written.
class CoverRenderer {
public:
    static constexpr int kCoverSide = 512;

    // Points the file layer at the package (and a scratch writable folder of its own) and opens the
    // offscreen view; `ready` tells whether that worked.
    explicit CoverRenderer(const std::string& packageDir);
    ~CoverRenderer();
    CoverRenderer(const CoverRenderer&) = delete;
    CoverRenderer& operator=(const CoverRenderer&) = delete;

    bool ready() const { return frames_ != nullptr; }
    // The cover of one level ("level_01"), kCoverSide square, opaque; false with the reason in `error`.
    [[nodiscard]] bool render(const std::string& levelName, Picture& cover, std::string& error);

private:
    std::string scratchDir_;
    std::unique_ptr<brisk::RenderView> view_;
    std::unique_ptr<brisk::StageRenderer> frames_;
};
