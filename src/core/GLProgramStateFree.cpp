#include "core/GLProgramStateFree.h"

#include <new>

#include "engine/base/Log.h"

GLProgramStateFree* GLProgramStateFree::createFree(brisk::ShaderProgram* program) {
    if (program == nullptr) {
        BRISK_LOG_ERROR("GLProgramStateFree: no program to make a state for");
        return nullptr;
    }
    GLProgramStateFree* state = new (std::nothrow) GLProgramStateFree();
    if (state == nullptr) return nullptr;
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    return state;
}

GLProgramStateFree::~GLProgramStateFree() = default;
