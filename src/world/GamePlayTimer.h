#pragma once

// The game clock of a running level: statics only. Paths, rotations and countdowns of the level's
// objects are functions of `currentS`; the physics world is stepped by `currentDT`. Views that need the
// clock take this class as an empty extra base so the statics read without a qualifier. GL thread.
class GamePlayTimer {
public:
    // Current game time: the sum of all scaled steps since the last clearTimer.
    static float currentS;
    // Length of the last scaled step.
    static float currentDT;
    // Rate of the clock; a frame of dt advances it by dt x timeScale.
    static float timeScale;
    // Game time of the level's first shot; negative until the ball has been shot once.
    static float beforeS;

    static void clearTimer();
    static void updateTimer(float dt);
};
