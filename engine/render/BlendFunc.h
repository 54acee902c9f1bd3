#pragma once

#include "engine/render/GL.h"

namespace brisk {

// Source and destination factors of glBlendFunc.
struct BlendFunc {
    GLenum source = GL_ONE;
    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return source == o.source && destination == o.destination; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Blending off: one source, zero destination.
    static constexpr BlendFunc disabled() { return {GL_ONE, GL_ZERO}; }
    // Colours already multiplied by their alpha (our textures).
    static constexpr BlendFunc premultiplied() { return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc straightAlpha() { return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}; }
    // Light: adds the source, weighted by its alpha, onto what is there.
    static constexpr BlendFunc additive() { return {GL_SRC_ALPHA, GL_ONE}; }
};

}  // namespace brisk
