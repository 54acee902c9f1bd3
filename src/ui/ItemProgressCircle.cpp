#include "ui/ItemProgressCircle.h"

#include <new>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "ui/KitEngine.h"

namespace {

struct CircleProgram {
    brisk::ShaderProgram* program = nullptr;
    GLint border = -1;
    GLint alpha = -1;
    GLint center = -1;
    bool tried = false;
};

CircleProgram gCircleX;
CircleProgram gCircleY;

brisk::ShaderProgram* buildCircle(CircleProgram& slot, const char* fragment) {
    if (!slot.tried) {
        slot.tried = true;
        slot.program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragment);
        if (slot.program != nullptr) {
            slot.border = slot.program->uniformLocation("_border");
            slot.alpha = slot.program->uniformLocation("_alpha");
            slot.center = slot.program->uniformLocation("_center");
        } else {
            BRISK_LOG_ERROR("ItemProgressCircle: no progress program, circles draw their picture plainly");
        }
    }
    return slot.program;
}

}  // namespace

ItemProgressCircle* ItemProgressCircle::create(brisk::ImageFrame* fill, brisk::ImageFrame* back) {
    return make<ItemProgressCircle>(fill, back);
}

ItemProgressCircle* ItemProgressCircle::create(const std::string& fill, const std::string& back) {
    return create(kit::frameByName(fill), kit::frameByName(back));
}

ItemProgressCircle* ItemProgressCircle::createWithPicture(const std::string& fillFile, const std::string& backFile) {
    brisk::ImageFrame* fill = kit::frameOfPicture(fillFile);
    if (fill == nullptr) return nullptr;
    return create(fill, kit::frameOfPicture(backFile));
}

brisk::ShaderProgram* ItemProgressCircle::createGLProgramX() {
    brisk::ShaderProgram* program = buildCircle(gCircleX, GLProgramFree::_GL_ProgressCircleX);
    _borderLocation = gCircleX.border;
    _alphaLocation = gCircleX.alpha;
    _centerLocation = gCircleX.center;
    return program;
}

brisk::ShaderProgram* ItemProgressCircle::createGLProgramY() {
    brisk::ShaderProgram* program = buildCircle(gCircleY, GLProgramFree::_GL_ProgressCircleY);
    _borderLocation = gCircleY.border;
    _alphaLocation = gCircleY.alpha;
    _centerLocation = gCircleY.center;
    return program;
}

void ItemProgressCircle::initGLPStateByFrame(brisk::ImageFrame* frame) {
    if (frame == nullptr || frame->texture() == nullptr) return;
    const brisk::Rect rect = frame->rect();
    const brisk::Size texture = frame->texture()->contentSize();
    brisk::ShaderProgram* program = nullptr;
    brisk::Vec2 centre;
    if (!frame->rotated()) {
        program = createGLProgramX();
        centre = {(rect.origin.x + rect.size.width * 0.5f) / texture.width,
                  (rect.origin.y + rect.size.height * 0.5f) / texture.height};
    } else {
        program = createGLProgramY();
        centre = {(rect.origin.x + rect.size.height * 0.5f) / texture.width,
                  (rect.origin.y + rect.size.width * 0.5f) / texture.height};
    }
    renewState(program);
    if (_programState != nullptr && _centerLocation >= 0) _programState->setVec2(_centerLocation, centre);
    setBorder(0.0f);
}

void ItemProgressCircle::viewProgress(float value) {
    if (!(value > 0.0f)) {
        _progress = 0.0f;
        setBorder(0.0f);
    } else if (value > 1.0f) {
        _progress = 1.0f;
        setBorder(kFullTurn);
    } else {
        _progress = value;
        setBorder(kFullTurn * value);
    }
}
