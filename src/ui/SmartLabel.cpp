/*
 * Builds labels in two ways, from a font with colours or from a named style with a text tag, and
 * then animates what they show. The colours a label was given are stored as bases, and brightness
 * and grey compute the shown colours from them afresh each time, so repeated effects do not add
 * up. The flash and the two counts store their state, schedule a step, and the step takes the
 * frame time off what is left and unschedules itself at the end. The two counts share their
 * fields, so starting either one stops both first.
 */
#include "ui/SmartLabel.h"

#include <new>
#include <utility>

#include "engine/base/Random.h"
#include "engine/render/GLWorkAhead.h"
#include "ui/KitEngine.h"
#include "ui/TextController.h"

namespace {

// Turns a 0 to 1 channel into a byte, rounding to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t channel(double value) {
    // Written as a negated test so that NaN also ends here; converting it to an integer would be
    // undefined.
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return 255;
    return static_cast<std::uint8_t>(value * 255.0 + 0.5);
}

// The base colour's red, green and blue times `multiple` (each capped at full), with `alpha` kept.
brisk::Rgba8 lit(const brisk::RgbaF& base, float multiple, std::uint8_t alpha) {
    return {channel(base.r * multiple), channel(base.g * multiple), channel(base.b * multiple), alpha};
}

// The weights add up to 1, so white stays at 255, while pure red (1, 0, 0) gives 0.299 * 255 +
// 0.5, cut to 76.
brisk::Rgba8 greyOf(const brisk::RgbaF& base, std::uint8_t alpha) {
    const double k = 0.299 * base.r + 0.587 * base.g + 0.114 * base.b;
    const std::uint8_t level = channel(k);
    return {level, level, level, alpha};
}

// Shared by both create functions. A label whose init fails is released here and never reaches the
// caller; one that succeeds is autoreleased, so a caller who wants to keep it must retain it or
// give it a parent.
template <typename Init>
SmartLabel* make(Init&& initialise) {
    SmartLabel* label = new (std::nothrow) SmartLabel();
    if (label == nullptr) return nullptr;
    if (!initialise(label)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

}  // namespace

SmartLabel* SmartLabel::create(const std::string& styleName, const std::string& textKey) {
    // A copy, because the controller's reference lasts only until its styles are reloaded.
    const LabelConfig style = TextController::getInstance()->getLabelConfig(styleName);
    return make([&](SmartLabel* label) { return label->init(style, textKey); });
}

SmartLabel* SmartLabel::create(const LabelConfig::FontDescription& font, const std::string& text,
                               const brisk::Rgba8& textColor, const brisk::Rgba8& outlineColor, int outlineSize) {
    return make([&](SmartLabel* label) { return label->init(font, text, textColor, outlineColor, outlineSize); });
}

void SmartLabel::prepareGlyphsAhead(std::vector<GlyphsAhead> labels) {
    if (labels.empty()) return;
    brisk::GLWorkAhead::Job job;
    job.cost = [] { return brisk::GLWorkAhead::kObjectCost; };
    // The list moves into the closure, which has to own it once this call has returned.
    job.run = [labels = std::move(labels)] {
        for (const GlyphsAhead& ahead : labels) {
            SmartLabel* label = create(ahead.style, ahead.textKey);
            // A label that cannot be made is passed over; the rest of the list still gets its
            // glyphs.
            if (label == nullptr) continue;
            if (!ahead.shownText.empty()) label->setString(ahead.shownText);
            label->prepareGlyphs();
        }
    };
    brisk::GLWorkAhead::shared().post(std::move(job));
}

SmartLabel::~SmartLabel() = default;

bool SmartLabel::initLabel(const LabelConfig::FontDescription& font, const std::string& text) {
    return brisk::TextLabel::init(text, font.fontFilePath, font.fontSize, 0.0f, brisk::TextAlignment::Centre);
}

bool SmartLabel::init(const LabelConfig::FontDescription& font, const std::string& text,
                      const brisk::Rgba8& textColor, const brisk::Rgba8& outlineColor, int outlineSize) {
    if (!initLabel(font, text)) return false;
    setTextColor(textColor);
    enableOutline(outlineColor, outlineSize);
    // Read back from the label rather than taken from the argument, so the base is what the label
    // really holds. `this->` is needed because the parameter hides the getter.
    _baseOutline = brisk::RgbaF(this->outlineColor());
    return true;
}

bool SmartLabel::init(const LabelConfig& style, const std::string& textKey) {
    // The controller's text is held only until its next look-up: copy it.
    const std::string text = TextController::getInstance()->getTextByTag(textKey);
    if (!initLabel(style.font, text)) return false;
    setTextColor(style.textColor);
    enableOutline(style.outlineColor, style.outlineSize);
    _baseOutline = brisk::RgbaF(outlineColor());
    // Without a shadow the base stays at its zeros.
    if (style.shadow) {
        enableShadow(style.shadowColor, brisk::Vec2(style.shadowOffset.width, style.shadowOffset.height),
                     style.shadowBlurRadius);
        _baseShadow = brisk::RgbaF(shadowColor());
    }
    return true;
}

// Sets the shown colour and the base together. Effects call the parent's setter by its qualified
// name instead; through this one, each brightness step would become the new base.
void SmartLabel::setTextColor(const brisk::Rgba8& color) {
    brisk::TextLabel::setTextColor(color);
    _baseText = brisk::RgbaF(textColor());
}

void SmartLabel::setText(const std::string& textKey) {
    const std::string text = TextController::getInstance()->getTextByTag(textKey);
    setString(text);
}

// Each channel is base times multiple: a base of 0.8 at 1.5 is capped at 255, and at 0.5 it gives
// 102. Alpha comes from the colour shown now, so a fade in progress is kept.
void SmartLabel::viewLightMultiple(float multiple) {
    rememberLightMultiple(multiple);
    // Recolour without touching the bases (the label's own setter, not ours).
    brisk::TextLabel::setTextColor(lit(_baseText, multiple, textColor().a));
    setOutlineColor(lit(_baseOutline, multiple, outlineColor().a));
    setShadowColor(lit(_baseShadow, multiple, shadowColor().a));
}

// Greying keeps the alpha shown now, while leaving grey restores the bases together with their own
// alpha. The shadow is not touched either way.
void SmartLabel::viewGrey(bool grey) {
    if (grey) {
        brisk::TextLabel::setTextColor(greyOf(_baseText, textColor().a));
        setOutlineColor(greyOf(_baseOutline, outlineColor().a));
    } else {
        brisk::TextLabel::setTextColor(_baseText.toRgba8());
        setOutlineColor(_baseOutline.toRgba8());
    }
}

void SmartLabel::startShining(float speed) {
    // The clock starts a quarter turn before zero, where the sine is at its lowest, so the pulse
    // begins without a jump. A speed of 0 has no such time and would divide by zero, so it starts
    // at 0.
    beginShineClock(speed, speed != 0.0f ? -kQuarterTurn / speed : 0.0f);
    unschedule(&SmartLabel::shiningStep);
    schedule(&SmartLabel::shiningStep);
}

// Only the stepping ends; the label keeps the brightness of the last step.
void SmartLabel::stopShining() { unschedule(&SmartLabel::shiningStep); }

bool SmartLabel::isShining() const { return isScheduled(&SmartLabel::shiningStep); }

void SmartLabel::shiningStep(float dt) { stepShineClock(dt, true); }

// A new flash replaces a running one. With a duration of 0.5 and a peak of 3 the slope is 4, so
// with 0.25 seconds left the multiple is 0.25 * 4 + 1 = 2.
void SmartLabel::sharkOnce(float duration, float peak) {
    setLightMultiple(peak);
    unschedule(&SmartLabel::sharkStep);
    if (duration > 0.0f) {
        _flashLeft = duration;
        _flashSlope = (peak - 1.0f) / duration;
        schedule(&SmartLabel::sharkStep);
    } else {
        _flashLeft = 0.0f;
        setLightMultiple(1.0f);
    }
}

void SmartLabel::sharkStep(float dt) {
    _flashLeft -= dt;
    if (_flashLeft > 0.0f) {
        setLightMultiple(_flashLeft * _flashSlope + 1.0f);
    } else {
        // Set to exactly 1, since a long frame can take the remaining time below zero and the line
        // would then give less than 1.
        setLightMultiple(1.0f);
        unschedule(&SmartLabel::sharkStep);
    }
}

void SmartLabel::viewNumber(int value, const std::string& suffix) { setString(std::to_string(value) + suffix); }

// Both kinds are stopped because they use the same remaining time, end value and suffix.
void SmartLabel::stopCounts() {
    unschedule(&SmartLabel::runNumberViewStep);
    unschedule(&SmartLabel::jumpNumberViewStep);
}

bool SmartLabel::isCounting() const {
    return isScheduled(&SmartLabel::runNumberViewStep) || isScheduled(&SmartLabel::jumpNumberViewStep);
}

void SmartLabel::runNumberView(int from, int to, float duration, const std::string& suffix) {
    stopCounts();
    _countStart = from;
    _countEnd = to;
    _numberSuffix = suffix;
    _countLeft = duration;
    if (!(duration > 0.0f)) {
        // Nothing to count through: the end at once.
        viewNumber(to, suffix);
        return;
    }
    // Subtracted as doubles, because the difference of two ints can overflow: from -2000000000 to
    // 2000000000 is 4000000000.
    _countRate = (static_cast<double>(to) - static_cast<double>(from)) / static_cast<double>(duration);
    schedule(&SmartLabel::runNumberViewStep);
    // The start value is shown now, as the first step comes only with a later frame.
    viewNumber(from, suffix);
}

void SmartLabel::runNumberViewStep(float dt) {
    _countLeft -= dt;
    if (_countLeft < 0.0f) {
        unschedule(&SmartLabel::runNumberViewStep);
        viewNumber(_countEnd, _numberSuffix);
        return;
    }
    // Measured back from the end, so the count lands on it: from 0 to 100 in 2 seconds the rate is
    // 50, and with 0.5 seconds left it shows 100 - 25 = 75.
    const double shown = static_cast<double>(_countEnd) - static_cast<double>(_countLeft) * _countRate;
    viewNumber(kit::shownCount(shown), _numberSuffix);  // cut toward zero
}

void SmartLabel::jumpNumberView(int first, int second, float duration, const std::string& suffix) {
    stopCounts();
    _numberSuffix = suffix;
    _countLeft = duration;
    // Ordered so that the draw gets its lower bound first and the end is the larger. For 9 and 3
    // the label shows 9, then draws from 3 to 9, then ends on 9.
    _countStart = first < second ? first : second;
    _countEnd = first < second ? second : first;
    if (!(duration > 0.0f)) {
        viewNumber(_countEnd, suffix);
        return;
    }
    schedule(&SmartLabel::jumpNumberViewStep);
    viewNumber(first, suffix);
}

void SmartLabel::jumpNumberViewStep(float dt) {
    _countLeft -= dt;
    if (_countLeft < 0.0f) {
        unschedule(&SmartLabel::jumpNumberViewStep);
        viewNumber(_countEnd, _numberSuffix);
        return;
    }
    viewNumber(brisk::Random::integer(_countStart, _countEnd), _numberSuffix);
}
