#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/base/Counted.h"
#include "engine/base/DrainPool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace brisk {

// A fresh stage per test, a drain pool of its own, and a leak check: every counted object made during
// the test is gone once the stage is reset and the pool drained.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Stage::resetShared();
        pool_.drain();
        liveAtStart_ = Counted::liveObjects();
    }

    void TearDown() override {
        Stage::resetShared();
        pool_.drain();
        EXPECT_EQ(Counted::liveObjects(), liveAtStart_) << "counted objects leaked by the test";
    }

    Stage& stage() { return Stage::shared(); }

    // A scene that runs at once.
    Scene* runNewScene() {
        Scene* scene = Scene::create();
        stage().runScene(scene);
        return scene;
    }

    void runFrames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) stage().runFrame(dt);
    }

    void drain() { pool_.drain(); }

private:
    DrainPool pool_;
    std::int64_t liveAtStart_ = 0;
};

}  // namespace brisk
