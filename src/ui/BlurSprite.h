#pragma once

#include "ui/ProgramSprite.h"

// A sprite drawn through the weighted box blur: radius a (texture points) with b samples per axis; a
// radius of 0 or a single sample shows the frame unblurred.
class BlurSprite : public ProgramSprite {
public:
    static BlurSprite* create(brisk::ImageFrame* frame, float radius, float samples);
    static BlurSprite* create(const std::string& frameName, float radius, float samples);
    static BlurSprite* createWithPicture(const std::string& fileName, float radius, float samples);
    virtual bool init(brisk::ImageFrame* frame, float radius, float samples);
    static brisk::ShaderProgram* getBlurProgram();

    static brisk::ShaderProgram* _gl_program_b;
};
