#include "ui/ArtIntegerView.h"

#include <string>

#include "ui/ArtFontCache.h"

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
    setString("0");
    return true;
}

void ArtIntegerView::integerRollingStep(float dt) { (this->*_step)(dt); }

void ArtIntegerView::rollingIntegerTo(float duration, int target) {
    _target = target;
    _timeLeft = duration;
    const float d = static_cast<float>(target - _shown);
    const float squared = duration * duration;
    if (d > 0.0f) {
        _step = &ArtIntegerView::risingStep;
        _coefficient = squared > 0.0f ? d / squared : 0.0f;
    } else {
        _step = &ArtIntegerView::fallingStep;
        _coefficient = squared > 0.0f ? -d / squared : 0.0f;
    }
}

void ArtIntegerView::setInteger(int value) {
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

void ArtIntegerView::risingStep(float dt) {
    _timeLeft -= dt;
    if (_timeLeft < 0.0f) {
        deactiveRolling();
        viewInteger(_target);
        return;
    }
    viewInteger(static_cast<int>(static_cast<float>(_target) - _coefficient * _timeLeft * _timeLeft));
}

void ArtIntegerView::fallingStep(float dt) {
    _timeLeft -= dt;
    if (_timeLeft < 0.0f) {
        deactiveRolling();
        viewInteger(_target);
        return;
    }
    viewInteger(static_cast<int>(static_cast<float>(_target) + _coefficient * _timeLeft * _timeLeft));
}
