#pragma once

#include "engine/render/ShaderState.h"

// A program state made outside the engine's state cache, so its uniform values belong to its holder
// alone; two states on one program keep separate values.
class GLProgramStateFree : public brisk::ShaderState {
public:
    // The caller receives the only reference (not autoreleased); the state holds its own reference to
    // the program. Null for a null program.
    static GLProgramStateFree* createFree(brisk::ShaderProgram* program);

    GLProgramStateFree() = default;
    ~GLProgramStateFree() override;
};
