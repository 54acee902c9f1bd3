/*
 * Keeps one shared level clock: updateTimer scales the frame's dt, stores it as the step and adds
 * it to the total.
 */
#include "world/GamePlayTimer.h"

float GamePlayTimer::currentS = 0.0f;
float GamePlayTimer::currentDT = 0.0f;
float GamePlayTimer::timeScale = 1.0f;
float GamePlayTimer::beforeS = -1.0f;

void GamePlayTimer::clearTimer() {
    currentS = 0.0f;
    currentDT = 0.0f;
    timeScale = 1.0f;
    beforeS = -1.0f;
}

void GamePlayTimer::updateTimer(float dt) {
    currentDT = dt * timeScale;
    currentS += currentDT;
}
