/*
 * Draws a radial progress display by giving a shader the picture's centre in texture coordinates.
 * createGLProgramX and createGLProgramY each pick a program and note the location of its centre
 * value; initGLPStateByFrame then writes the centre through that location and resets the border to
 * zero. viewProgress spreads a progress value over one full turn.
 */
#include "ui/ItemProgressCircle.h"

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace {
const char* const kNoCircleProgram = "ItemProgressCircle: no progress program, circles draw their picture plainly";
}

ItemProgressCircle* ItemProgressCircle::create(brisk::ImageFrame* fill, brisk::ImageFrame* back) {
    return brisk::createInitialised<ItemProgressCircle>(fill, back);
}

ItemProgressCircle* ItemProgressCircle::create(const std::string& fill, const std::string& back) {
    return createNamed<ItemProgressCircle>(fill, back);
}

ItemProgressCircle* ItemProgressCircle::createWithPicture(const std::string& fillFile, const std::string& backFile) {
    return createFromPictures<ItemProgressCircle>(fillFile, backFile);
}

brisk::ShaderProgram* ItemProgressCircle::createGLProgramX() {
    // The static record is shared by all circles, so each call copies the location into the
    // instance that will use it.
    static ProgressProgram upright;
    brisk::ShaderProgram* program = useProgram(upright, GLProgramFree::_GL_ProgressCircleX, kNoCircleProgram);
    _centerLocation = upright.center;
    return program;
}

brisk::ShaderProgram* ItemProgressCircle::createGLProgramY() {
    static ProgressProgram turned;
    brisk::ShaderProgram* program = useProgram(turned, GLProgramFree::_GL_ProgressCircleY, kNoCircleProgram);
    _centerLocation = turned.center;
    return program;
}

void ItemProgressCircle::initGLPStateByFrame(brisk::ImageFrame* frame) {
    if (!renewStateForFrame(frame)) return;
    const brisk::Rect rect = frame->rect();
    const brisk::Size texture = frame->texture()->contentSize();
    brisk::Vec2 centre;
    // A rotated frame lies on its side in the texture, so width and height swap. A 60 by 20 frame
    // at (100, 40) in a 200 by 100 texture has its centre at (0.65, 0.5) upright and (0.55, 0.7)
    // rotated.
    if (!frame->rotated()) {
        centre = {(rect.origin.x + rect.size.width * 0.5f) / texture.width,
                  (rect.origin.y + rect.size.height * 0.5f) / texture.height};
    } else {
        centre = {(rect.origin.x + rect.size.height * 0.5f) / texture.width,
                  (rect.origin.y + rect.size.width * 0.5f) / texture.height};
    }
    if (_programState != nullptr && _centerLocation >= 0) _programState->setVec2(_centerLocation, centre);
    setBorder(0.0f);
}

void ItemProgressCircle::viewProgress(float value) { showProgress(value, 0.0f, kFullTurn); }
