/*
 * Checks the shader program states built on a fragment source, and how the water normal map gets
 * onto one, bound directly or after a request made ahead. createOnFragment gives a state, or null
 * for a source that does not build; bindWaterNormalMap then fills the state's u_normalMap uniform.
 * The default pixel format is static state that outlives a test, so the tests that change it save
 * it first and restore it as their last step.
 */
#include "core/GLProgramStateFree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/GLProgramFree.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRequest.h"
#include "tests/src/support/KitWorld.h"

namespace {

class GLProgramStateFreeTest : public kittest::KitWorld {
protected:
    bool drawn() const override { return true; }
};

TEST_F(GLProgramStateFreeTest, AStateOnAFragmentSourceIsNullWhenTheSourceDoesNotBuild) {
    brisk::Retained<GLProgramStateFree> state(GLProgramStateFree::createOnFragment(GLProgramFree::_GL_WaveEffect));
    ASSERT_TRUE(state);
    state->release();  // the maker's reference
    // createOnFragment hands over one reference and Retained adds its own, so the count falls from
    // 2 to 1 here and the state dies with the Retained.
    EXPECT_EQ(state->referenceCount(), 1u);
    EXPECT_EQ(GLProgramStateFree::createOnFragment("void main() { broken }"), nullptr);
}

// The normal map goes up as RGB 8-8-8 on unit 1 whatever the default format is, which it leaves as it
// was; without the picture nothing is bound.
TEST_F(GLProgramStateFreeTest, TheWaterNormalMapBindsAsRgbOnUnitOneAndLeavesTheDefaultFormat) {
    brisk::Retained<GLProgramStateFree> state(GLProgramStateFree::createOnFragment(GLProgramFree::_GL_WaveEffect));
    ASSERT_TRUE(state);
    state->release();
    const brisk::PixelFormat saved = brisk::Texture::defaultPixelFormat();
    brisk::Texture::setDefaultPixelFormat(brisk::PixelFormat::RGBA4444);

    // The picture has not been written yet, so the bind has to report failure and leave the
    // uniform unset rather than holding an empty texture.
    EXPECT_FALSE(state->bindWaterNormalMap());
    EXPECT_EQ(state->uniform("u_normalMap"), nullptr);

    std::filesystem::create_directories(package().file("Shader"));
    // 4 x 4 needs 16 pixels; (128, 128, 255) is the usual colour of a flat normal, pointing
    // straight out.
    brisk::testing::writeAtlasPng(package(), GLProgramFree::kWaterNormalMap, 4, 4,
                                  std::vector<std::uint32_t>(16, brisk::testing::rgba(128, 128, 255)));
    EXPECT_TRUE(state->bindWaterNormalMap());
    const brisk::UniformValue* bound = state->uniform("u_normalMap");
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound->texture, nullptr);
    EXPECT_EQ(bound->textureUnit, 1);
    EXPECT_EQ(bound->texture->pixelFormat(), brisk::PixelFormat::RGB888);
    EXPECT_EQ(brisk::Texture::defaultPixelFormat(), brisk::PixelFormat::RGBA4444);
    brisk::Texture::setDefaultPixelFormat(saved);
}

// Asked for ahead under another default format, the normal map still goes up as RGB 8-8-8, and the
// bind takes the texture of that request; no picture, no request.
TEST_F(GLProgramStateFreeTest, TheWaterNormalMapAskedForAheadGoesUpAsItsBindLoadsIt) {
    const brisk::PixelFormat saved = brisk::Texture::defaultPixelFormat();
    brisk::Texture::setDefaultPixelFormat(brisk::PixelFormat::RGBA4444);
    // The same missing picture seen from the request side: the returned Retained is empty, which
    // reads as false.
    EXPECT_FALSE(GLProgramStateFree::requestWaterNormalMap());

    std::filesystem::create_directories(package().file("Shader"));
    brisk::testing::writeAtlasPng(package(), GLProgramFree::kWaterNormalMap, 4, 4,
                                  std::vector<std::uint32_t>(16, brisk::testing::rgba(128, 128, 255)));
    brisk::Retained<brisk::TextureRequest> ahead = GLProgramStateFree::requestWaterNormalMap();
    ASSERT_TRUE(ahead);
    EXPECT_EQ(brisk::Texture::defaultPixelFormat(), brisk::PixelFormat::RGBA4444);
    // Blocks until the request is through, so that texture() can be compared below.
    ahead->wait();

    brisk::Retained<GLProgramStateFree> state(GLProgramStateFree::createOnFragment(GLProgramFree::_GL_WaveEffect));
    ASSERT_TRUE(state);
    state->release();
    EXPECT_TRUE(state->bindWaterNormalMap());
    const brisk::UniformValue* bound = state->uniform("u_normalMap");
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound->texture, nullptr);
    // Compares pointers, not contents: a second load of the same picture would give another
    // texture and fail here.
    EXPECT_EQ(bound->texture, ahead->texture());
    EXPECT_EQ(bound->texture->pixelFormat(), brisk::PixelFormat::RGB888);
    brisk::Texture::setDefaultPixelFormat(saved);
}

}  // namespace
