#pragma once

#include "engine/base/Counted.h"
#include "engine/render/ShaderState.h"

namespace brisk {
class TextureRequest;
}

// A program state made outside the engine's state cache, so its uniform values belong to its holder
// alone; two states on one program keep separate values.
class GLProgramStateFree : public brisk::ShaderState {
public:
    // The caller receives the only reference (not autoreleased); the state holds its own reference to
    // the program. Null for a null program.
    static GLProgramStateFree* createFree(brisk::ShaderProgram* program);
    // A state on the program of the standard vertex source and `fragmentSource`
    // (`GLProgramFree::createFree`); null when the program does not build.
    static GLProgramStateFree* createOnFragment(const char* fragmentSource);
    // Builds that program ahead of its first use (`GLProgramFree::prepareFree`).
    static void prepareOnFragment(const char* fragmentSource);

    // Binds the water normal map (`GLProgramFree::kWaterNormalMap`, path resolved in the package) as
    // "u_normalMap" on texture unit 1. It is colour data without alpha: uploaded as RGB 8-8-8 whatever
    // the default format is, which is restored after. False, with nothing bound, when it cannot be loaded.
    bool bindWaterNormalMap();
    // Asks for the water normal map ahead of bindWaterNormalMap (brisk::TextureStore::requestImage), to go
    // up in the same format; null when the package has no normal map.
    static brisk::Retained<brisk::TextureRequest> requestWaterNormalMap();

    GLProgramStateFree() = default;
    ~GLProgramStateFree() override;
};
