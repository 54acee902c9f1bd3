/*
 * Checks the static game clock: a clear resets its fields, and each update adds the given step
 * times timeScale to the current time.
 */
#include <gtest/gtest.h>

#include "world/GamePlayTimer.h"

TEST(GamePlayTimer, ClearedClockAdvancesByScaledSteps) {
    // Values other than the defaults, so the clear has something to undo.
    GamePlayTimer::timeScale = 3.0f;
    GamePlayTimer::beforeS = 2.0f;
    GamePlayTimer::clearTimer();
    EXPECT_EQ(GamePlayTimer::currentS, 0.0f);
    EXPECT_EQ(GamePlayTimer::currentDT, 0.0f);
    EXPECT_EQ(GamePlayTimer::timeScale, 1.0f);
    EXPECT_EQ(GamePlayTimer::beforeS, -1.0f);

    struct Step { float scale; float dt; float expectDT; float expectS; };
    // Third row: 0.1 at scale 0.5 advances 0.05.
    const Step steps[] = {
        {1.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f},
        {1.0f, 1.0f / 60.0f, 1.0f / 60.0f, 2.0f / 60.0f},
        {0.5f, 0.1f, 0.05f, 2.0f / 60.0f + 0.05f},
        {2.0f, 0.0f, 0.0f, 2.0f / 60.0f + 0.05f},
    };
    for (const Step& step : steps) {
        GamePlayTimer::timeScale = step.scale;
        GamePlayTimer::updateTimer(step.dt);
        EXPECT_FLOAT_EQ(GamePlayTimer::currentDT, step.expectDT);
        EXPECT_FLOAT_EQ(GamePlayTimer::currentS, step.expectS);
    }
    EXPECT_EQ(GamePlayTimer::beforeS, -1.0f) << "only a shot starts the play time";
    // The fields are static and would carry over into later tests.
    GamePlayTimer::clearTimer();
}
