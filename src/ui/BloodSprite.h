#pragma once

#include "ui/ProgramSprite.h"

// A sprite drawn through the package's fragment program "Shaders/Blood.fsh", which declares a float
// uniform "alpha" (0 at creation). A missing or broken file makes creation fail.
class BloodSprite : public ProgramSprite {
public:
    static constexpr const char* kShaderFile = "Shaders/Blood.fsh";

    static BloodSprite* create(brisk::ImageFrame* frame, float a, float b);
    static BloodSprite* create(const std::string& frameName, float a, float b);
    static BloodSprite* createWithPicture(const std::string& fileName, float a, float b);
    virtual bool init(brisk::ImageFrame* frame, float a, float b);
    void setAlpha(float alpha);

    static brisk::ShaderProgram* _gl_program;
};
