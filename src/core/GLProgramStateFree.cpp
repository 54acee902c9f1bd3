/*
 * Makes shader program states that belong to one holder and gives them the water normal map. Both
 * creation calls end in createFree, which hands its caller one reference. The map can be requested
 * ahead with requestWaterNormalMap and bound later with bindWaterNormalMap; both go through
 * withWaterNormalMap, so the early request and the later load agree on path and pixel format.
 */
#include "core/GLProgramStateFree.h"

#include <new>
#include <string>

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
        // The reference from new is the only one, so releasing it here gives up the half-made
        // state.
        state->release();
        return nullptr;
    }
    return state;
}

GLProgramStateFree* GLProgramStateFree::createOnFragment(const char* fragmentSource) {
    brisk::ShaderProgram* program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragmentSource);
    if (program == nullptr) return nullptr;
    // A null result still passes through the release below, so the program's creation reference is
    // dropped on either outcome.
    GLProgramStateFree* state = createFree(program);
    program->release();  // the state holds the program
    return state;
}

void GLProgramStateFree::prepareOnFragment(const char* fragmentSource) {
    GLProgramFree::prepareFree(GLProgramFree::standardVertexSource(), fragmentSource);
}

namespace {

// Loads or asks for the water normal map with `load` (given its path) under the format it goes up in,
// then restores the default format; `load`'s result, or none when the package has no normal map.
template <typename Load>
auto withWaterNormalMap(Load load) -> decltype(load(std::string())) {
    const std::string path = GameIOTools::getInstance()->getCorrectFilePath(GLProgramFree::kWaterNormalMap);
    // The empty braces become a null texture or an empty request, whichever type `load` returns.
    if (path.empty()) return {};
    // The default format is shared by all texture loading, so it is saved and put back around this
    // one call. Leaving between the two settings would keep RGB888 on for later textures.
    const brisk::PixelFormat previous = brisk::Texture::defaultPixelFormat();
    brisk::Texture::setDefaultPixelFormat(brisk::PixelFormat::RGB888);
    auto loaded = load(path);
    brisk::Texture::setDefaultPixelFormat(previous);
    return loaded;
}

}  // namespace

brisk::Retained<brisk::TextureRequest> GLProgramStateFree::requestWaterNormalMap() {
    return withWaterNormalMap([](const std::string& path) { return brisk::TextureStore::shared().requestImage(path); });
}

bool GLProgramStateFree::bindWaterNormalMap() {
    brisk::Texture* normalMap =
        withWaterNormalMap([](const std::string& path) { return brisk::TextureStore::shared().addImage(path); });
    if (normalMap == nullptr) return false;
    setTexture("u_normalMap", normalMap, 1);
    return true;
}

GLProgramStateFree::~GLProgramStateFree() = default;
