#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/host/HostTestSupport.h"
#include "tests/src/support/GameScene.h"

namespace testsupport {

// The host start of GameSceneOptions::startHost for the game's tests.
inline void startTestHost() { brisk::hosttest::startTestHost(); }

// The fixture form of GameScene: a scene per test, with the options the subclass asks for.
class GameSceneTest : public ::testing::Test {
protected:
    virtual GameSceneOptions options() const { return {}; }
    void SetUp() override { game_ = std::make_unique<GameScene>(options()); }
    void TearDown() override { game_.reset(); }

    GameScene& game() { return *game_; }

private:
    std::unique_ptr<GameScene> game_;
};

}  // namespace testsupport
