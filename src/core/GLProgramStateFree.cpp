#include "core/GLProgramStateFree.h"

#include <new>

#include "core/GLProgramFree.h"
#include "core/GameIOTools.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"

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

GLProgramStateFree* GLProgramStateFree::createOnFragment(const char* fragmentSource) {
    brisk::ShaderProgram* program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragmentSource);
    if (program == nullptr) return nullptr;
    GLProgramStateFree* state = createFree(program);
    program->release();  // the state holds the program
    return state;
}

void GLProgramStateFree::prepareOnFragment(const char* fragmentSource) {
    GLProgramFree::prepareFree(GLProgramFree::standardVertexSource(), fragmentSource);
}

bool GLProgramStateFree::bindWaterNormalMap() {
    const std::string path = GameIOTools::getInstance()->getCorrectFilePath(GLProgramFree::kWaterNormalMap);
    if (path.empty()) return false;
    const brisk::PixelFormat previous = brisk::Texture::defaultPixelFormat();
    brisk::Texture::setDefaultPixelFormat(brisk::PixelFormat::RGB888);
    brisk::Texture* normalMap = brisk::TextureStore::shared().addImage(path);
    brisk::Texture::setDefaultPixelFormat(previous);
    if (normalMap == nullptr) return false;
    setTexture("u_normalMap", normalMap, 1);
    return true;
}

GLProgramStateFree::~GLProgramStateFree() = default;
