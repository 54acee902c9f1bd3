#include <gtest/gtest.h>

#include <filesystem>

#include "tests/src/support/GamePlayPlayer.h"

namespace {

TEST(GamePlaySmoke, FirstLevelCatchesAndShoots) {
    testsupport::GamePlayPlayer player;
    ASSERT_TRUE(player.open("level_01"));
    player.run(60);
    BallView* ball = player.ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isHeld());
    std::printf("ball at %f %f held=%d progress=%zu\n", ball->positionX(), ball->positionY(), ball->isHeld(), player.progress.size());
    for (int shot = 0; shot < 4 && !player.goalReached(); ++shot) {
        player.touch({360, 640});
        for (int i = 0; i < 200 && !ball->isHeld() && player.deaths == 0; ++i) player.run(1);
        std::printf("frame %ld ball at %f %f held=%d deaths=%d last progress=%d\n", player.frame(), ball->positionX(), ball->positionY(),
                    ball->isHeld(), player.deaths, player.progress.empty() ? -1 : player.progress.back());
        player.run(20);
    }
    EXPECT_TRUE(player.goalReached());
}

}  // namespace
