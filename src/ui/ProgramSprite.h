#pragma once

#include <string>

#include "engine/render/Sprite.h"

namespace brisk {
class ImageFrame;
class ShaderProgram;
class ShaderState;
}

// A sprite drawn through a program of its own kind: the kind's program is built once per process (a
// failed build is tried again by the next sprite), each sprite holds its own state on it. Leaving the
// running scene releases the state. Base of the alpha, blood and blur sprites.
class ProgramSprite : public brisk::Sprite {
public:
    ~ProgramSprite() override;
    void onExit() override;
    brisk::ShaderState* getProgramState() const { return _programState; }

protected:
    ProgramSprite() = default;
    // Initialises the sprite with the frame (null: a plain empty sprite), then makes and shows a state on
    // `program`. False when the frame or the program is missing.
    bool initWithProgram(brisk::ImageFrame* frame, brisk::ShaderProgram* program);

    brisk::ShaderState* _programState = nullptr;
};
