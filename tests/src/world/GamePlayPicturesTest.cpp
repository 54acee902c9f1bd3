#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/SpriteBatch.h"
#include "tests/src/support/GamePlayPlayer.h"
#include "world/CameraRenderNode.h"
#include "world/WindView.h"

namespace {

using testsupport::GamePlayPlayer;

// A level in play around its start: the ball held at (360, 640), a monster, food, a chest, a checkpoint,
// a skill and a wind zone in view; `withElements` false leaves the same level bare.
std::string pictureLevel(bool withElements) {
    std::string text = R"({"name": "picture", "scene": 0, "windSkin": 0, "starting": {"x": 360.0, "y": 640.0},
        "sceneAncher": {"x": 360.0, "y": -400.0},
        "buckets": [{"name": "home", "position": {"x": 360.0, "y": 640.0}, "progress": 0, "camera": {"x": 0.0, "y": 0.0}}])";
    if (withElements) {
        text += R"(, "monsters": [{"name": "m", "monsterType": 3, "position": {"x": 160, "y": 1000}}],
            "foods": [{"name": "f", "position": {"x": 560, "y": 420}}],
            "chests": [{"name": "c", "id": 3, "position": {"x": 560, "y": 960}}],
            "checkpoints": [{"name": "k", "progress": 40, "position": {"x": 160, "y": 360}}],
            "skills": [{"name": "s", "position": {"x": 360, "y": 1100}}],
            "winds": [{"name": "w", "position": {"x": 0, "y": 0}, "size": {"x": 720, "y": 1280}}])";
    }
    return text + "}";
}

int difference(std::uint32_t a, std::uint32_t b) {
    int total = 0;
    for (int shift = 8; shift < 32; shift += 8) total += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return total;
}

struct Spot {
    const char* what;
    brisk::Vec2 world;
};
const std::vector<Spot> kSpots = {{"monster", {160, 1000}}, {"food", {560, 420}}, {"chest", {560, 960}},
                                  {"checkpoint", {160, 360}}, {"skill", {360, 1100}}};

struct Picture {
    brisk::Image image;
    std::vector<brisk::Vec2> pixels;  // where each spot shows
    bool saved = false;               // written as a PNG into the player's writable folder
};

Picture playAndDraw(bool withElements, int frames) {
    GamePlayPlayer player(true);
    Picture picture;
    brisk::Retained<ResourceLevel> level = GamePlayPlayer::levelFromText(pictureLevel(withElements));
    if (!level || !player.open(level.get()) || !player.canDraw()) return picture;
    player.run(frames);
    picture.image = player.picture();
    picture.saved = picture.image.savePng(brisk::Files::shared().writablePath() + "level-in-play.png", false);
    // The view hangs in a node at the screen centre; its position is the camera.
    for (const Spot& spot : kSpots) {
        picture.pixels.push_back(GamePlayPlayer::pixelOf(brisk::Vec2(360.0f, 640.0f) + player.view()->position() + spot.world));
    }
    return picture;
}

TEST(GamePlayPictures, ALevelInPlayShowsItsMonsterFoodChestCheckpointAndWind) {
    const Picture bare = playAndDraw(false, 40);
    const Picture full = playAndDraw(true, 40);
    ASSERT_GT(full.image.width(), 0) << "no GL drawing here";
    EXPECT_TRUE(full.saved);
    for (std::size_t i = 0; i < kSpots.size(); ++i) {
        const Spot& spot = kSpots[i];
        const brisk::Vec2 at = full.pixels[i];
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < full.image.width() && y < full.image.height()) << spot.what;
        EXPECT_GT(difference(full.image.rgbaAt(x, y), bare.image.rgbaAt(x, y)), 40) << spot.what << " is drawn";
    }
    // The wind shows as drifting sprites all over the screen, away from every other element.
    int changed = 0;
    for (int y = 0; y < full.image.height(); y += 2) {
        for (int x = 0; x < full.image.width(); x += 2) changed += difference(full.image.rgbaAt(x, y), bare.image.rgbaAt(x, y)) > 30;
    }
    const int elementPixels = 6 * 40 * 40 / 4;
    EXPECT_GT(changed, elementPixels / 4) << "wind sprites";
}

}  // namespace
