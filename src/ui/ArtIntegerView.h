#pragma once

#include "ui/ArtLabel.h"

// An art label showing an integer that can roll toward a new value: the number leaves the old value
// quickly and slows down as it reaches the target (target - d (timeLeft / duration)^2).
class ArtIntegerView : public ArtLabel {
public:
    static ArtIntegerView* create(ArtFont* font, float alignment);
    static ArtIntegerView* create(const std::string& fontName, float alignment);
    ~ArtIntegerView() override = default;

    bool init(ArtFont* font, float alignment) override;
    void integerRollingStep(float dt);
    void rollingIntegerTo(float duration, int target);
    void setInteger(int value);
    void deactiveRolling();
    // Shows `value` when it differs from the shown integer.
    void viewInteger(int value);
    int getShownInteger() const { return _shown; }
    bool isRolling() const { return _step != &ArtIntegerView::idleStep; }

    ArtIntegerView() = default;

private:
    void idleStep(float dt);
    void risingStep(float dt);
    void fallingStep(float dt);
    // One step of the roll: the shown value comes to the target along a parabola from below (`side`
    // -1) or from above (+1), and is the target once the time is up.
    void rollStep(float dt, double side);

    int _target = 0;
    float _timeLeft = 0.0f;
    double _coefficient = 0.0;  // wide: the shown value and the target may lie more than INT_MAX apart
    int _shown = 0;
    void (ArtIntegerView::*_step)(float) = &ArtIntegerView::idleStep;
};
