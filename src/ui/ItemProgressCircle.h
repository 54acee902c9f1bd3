#pragma once

#include "ui/ItemProgressBar.h"

// The progress display with a radial fill that sweeps clockwise from twelve o'clock around the
// picture's centre. A new circle shows empty although its progress reads 1.
class ItemProgressCircle : public ItemProgressBar {
public:
    static constexpr float kFullTurn = 6.2831853f;

    static ItemProgressCircle* create(brisk::ImageFrame* fill, brisk::ImageFrame* back);
    static ItemProgressCircle* create(const std::string& fill, const std::string& back);
    static ItemProgressCircle* createWithPicture(const std::string& fillFile, const std::string& backFile);

    void initGLPStateByFrame(brisk::ImageFrame* frame) override;
    void viewProgress(float value) override;
    brisk::ShaderProgram* createGLProgramX() override;
    brisk::ShaderProgram* createGLProgramY() override;

    ItemProgressCircle() = default;

private:
    GLint _centerLocation = -1;
};
