#pragma once

#include "ui/ProgramSprite.h"

// A sprite drawn through the alpha-edit program; its "alpha" starts at 0, so it shows nothing until the
// uniform is raised.
class AlphaSprite : public ProgramSprite {
public:
    static AlphaSprite* create(brisk::ImageFrame* frame, float a, float b);
    static AlphaSprite* create(const std::string& frameName, float a, float b);
    static AlphaSprite* createWithPicture(const std::string& fileName, float a, float b);
    virtual bool init(brisk::ImageFrame* frame, float a, float b);
    void setAlpha(float alpha);

    static brisk::ShaderProgram* _gl_program;
};
