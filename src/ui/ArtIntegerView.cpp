/*
 * Shows an integer as label text and can roll it to a target over time. init schedules
 * integerRollingStep, which forwards each tick to the member function held in _step: idle, rising
 * or falling. rollingIntegerTo chooses that function and the coefficient, and rollStep computes
 * the shown value until time runs out and the idle step returns.
 */
#include "ui/ArtIntegerView.h"

#include <string>

#include "ui/ArtFontCache.h"
#include "ui/KitEngine.h"

ArtIntegerView* ArtIntegerView::create(ArtFont* font, float alignment) {
    return brisk::createInitialised<ArtIntegerView>(font, alignment);
}

ArtIntegerView* ArtIntegerView::create(const std::string& fontName, float alignment) {
    ArtFontCache* cache = ArtFontCache::getInstance();
    return create(cache ? cache->getFont(fontName) : nullptr, alignment);
}

bool ArtIntegerView::init(ArtFont* font, float alignment) {
    if (!ArtLabel::init(font, alignment)) return false;
    schedule(&ArtIntegerView::integerRollingStep);
    // _shown already starts at 0, so viewInteger(0) would return early and leave the label without
    // glyphs; the text is set directly.
    setString("0");
    return true;
}

void ArtIntegerView::integerRollingStep(float dt) { (this->*_step)(dt); }

void ArtIntegerView::rollingIntegerTo(float duration, int target) {
    _target = target;
    _timeLeft = duration;
    // Rolling from 0 to 100 in 2 seconds gives d = 100 and a coefficient of 100 / 4 = 25. With 1
    // second left, rollStep passes 100 - 25 * 1 * 1 = 75 to shownCount.
    const double d = static_cast<double>(target) - static_cast<double>(_shown);
    const double squared = static_cast<double>(duration) * static_cast<double>(duration);
    if (d > 0.0) {
        _step = &ArtIntegerView::risingStep;
        _coefficient = squared > 0.0 ? d / squared : 0.0;
    } else {
        _step = &ArtIntegerView::fallingStep;
        _coefficient = squared > 0.0 ? -d / squared : 0.0;
    }
}

void ArtIntegerView::setInteger(int value) {
    // A roll left running would overwrite the value on the next tick.
    deactiveRolling();
    viewInteger(value);
}

void ArtIntegerView::deactiveRolling() { _step = &ArtIntegerView::idleStep; }

void ArtIntegerView::viewInteger(int value) {
    if (value == _shown) return;
    _shown = value;
    setString(std::to_string(value));
}

void ArtIntegerView::idleStep(float) {}

void ArtIntegerView::risingStep(float dt) { rollStep(dt, -1.0); }

void ArtIntegerView::fallingStep(float dt) { rollStep(dt, 1.0); }

void ArtIntegerView::rollStep(float dt, double side) {
    _timeLeft -= dt;
    // Past the end the target is shown directly, because squaring a negative rest would move the
    // value away from it again.
    if (_timeLeft < 0.0f) {
        deactiveRolling();
        viewInteger(_target);
        return;
    }
    const double left = static_cast<double>(_timeLeft);
    viewInteger(kit::shownCount(static_cast<double>(_target) + side * _coefficient * left * left));
}
