/*
 * Draws text styled by a setting and adds number display: a shortened "k" form, counting towards a
 * target tick by tick, and shrinking to fit a fixed width. New text goes through setString, which
 * ends a running count, whereas the count writes to TextLabel directly so that it does not stop
 * itself. Both then call _refreshScale, because the text's width may have changed. The last
 * applied setting is kept as the baseline against which the next one is compared.
 */
#include "platform/NimbelLabel.h"

#include <cstdio>
#include <new>

#include "core/LanguageManager.h"

NimbelLabelSetting NimbelLabel::m_defaultSetting;

namespace {

constexpr int kGeneralDigits = 6;

// Values other than 1 and 2, negative ones included, fall back to left; vertical() falls back to
// top in the same way.
brisk::TextAlignment horizontal(int alignment) {
    switch (alignment) {
        case 1: return brisk::TextAlignment::Centre;
        case 2: return brisk::TextAlignment::Right;
        default: return brisk::TextAlignment::Left;
    }
}

brisk::TextVAlignment vertical(int alignment) {
    switch (alignment) {
        case 1: return brisk::TextVAlignment::Centre;
        case 2: return brisk::TextVAlignment::Bottom;
        default: return brisk::TextVAlignment::Top;
    }
}

bool sameColour(const brisk::Rgba8& a, const brisk::Rgba8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

NimbelLabel::NimbelLabel() { _init(); }

NimbelLabel* NimbelLabel::create(const NimbelLabelSetting& setting) {
    return brisk::createInitialised<NimbelLabel>(setting);
}

NimbelLabel* NimbelLabel::createWithNoTTF() {
    NimbelLabel* label = new (std::nothrow) NimbelLabel();
    if (label == nullptr) return nullptr;
    if (!label->initWithNoTTF()) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

NimbelLabelSetting* NimbelLabel::getDefaultSetting() { return &m_defaultSetting; }

// Clears the counting flag without unscheduling the tick, so it must not be called on a label that
// is counting.
void NimbelLabel::_init() {
    m_kiloUnitEnabled = false;
    m_kiloUnitMin = kDefaultKiloUnitMin;
    m_intValue = 0;
    m_showValue = 0;
    m_fixedWidth = 0.0f;
    m_oneStepChangeValueSpeed = kDefaultStepSpeed;
    m_inChangeIntValue = false;
    m_baseScale = 1.0f;
}

bool NimbelLabel::init() { return init(m_defaultSetting); }

bool NimbelLabel::init(const NimbelLabelSetting& setting) {
    _init();
    if (!TextLabel::init("", setting.fontFile, setting.fontSize, 0.0f, brisk::TextAlignment::Left)) {
        return false;
    }
    _setWithSettingInInit(setting);
    return true;
}

bool NimbelLabel::initWithNoTTF() {
    _init();
    if (!TextLabel::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // The label's own setting is compared with itself here, so both box sides count as unchanged
    // and keep what TextLabel::init() gave them.
    _setWithSettingInInit(m_labelSetting);
    return true;
}

void NimbelLabel::_setWithSettingInInit(const NimbelLabelSetting& setting) {
    setTextColor(setting.textColor);
    // The offset is compared with the previous setting but the colour with the label's current
    // shadow, so a shadow colour changed outside the settings is noticed too.
    const bool shadowUnchanged = setting.shadowOffset == m_labelSetting.shadowOffset &&
                                 sameColour(setting.shadowColor, shadowColor());
    if (!shadowUnchanged) {
        // A zero offset in both directions means no shadow, whatever its colour.
        if (setting.shadowOffset.width == 0.0f && setting.shadowOffset.height == 0.0f) {
            disableShadow();
        } else {
            enableShadow(setting.shadowColor, brisk::Vec2(setting.shadowOffset.width, setting.shadowOffset.height), 0);
        }
    }
    if (setting.outlineSize < 1) {
        disableOutline();
    } else {
        enableOutline(setting.outlineColor, setting.outlineSize);
    }
    // Each side of the box changes only when the setting changes it; the width also bounds the lines.
    if (setting.dimensions.width != m_labelSetting.dimensions.width) {
        setDimensions({setting.dimensions.width, dimensions().height});
        setMaxLineWidth(setting.dimensions.width);
    }
    if (setting.dimensions.height != m_labelSetting.dimensions.height) {
        setDimensions({dimensions().width, setting.dimensions.height});
    }
    setAlignment(horizontal(setting.hAlignment));
    setVerticalAlignment(vertical(setting.vAlignment));
    // Stored last, because the comparisons above need the previous setting.
    m_labelSetting = setting;
}

void NimbelLabel::setWithSetting(const NimbelLabelSetting& setting) {
    setFont(setting.fontFile, setting.fontSize);
    _setWithSettingInInit(setting);
}

void NimbelLabel::setFontSize(float size) { setFont(fontPath(), size); }

void NimbelLabel::setString(const std::string& text) {
    TextLabel::setString(text);
    // Without this, the next tick of a running count would overwrite the new text. The numbers
    // themselves stay, so a later setIntValueInStep counts on from m_showValue, not from what the
    // text says.
    _setInChangeIntValue(false);
    _refreshScale();
}

std::string NimbelLabel::textOfId(const std::string& id) {
    LanguageManager* languages = LanguageManager::getInstance();
    return languages ? languages->getStringByTextID(id) : std::string();
}

void NimbelLabel::setStringWithID(const std::string& id) {
    m_nowStringID = id;
    setString(textOfId(id));
}

NimbelLabel::FormatArgument NimbelLabel::toArgument(const std::string& text) {
    FormatArgument argument;
    argument.kind = FormatArgument::Kind::Text;
    argument.text = text;
    return argument;
}

// A null pointer becomes empty text, since building a std::string from null is undefined.
NimbelLabel::FormatArgument NimbelLabel::toArgument(const char* text) { return toArgument(std::string(text ? text : "")); }

// Fills %d, %f and %s from the arguments in order. A placeholder that meets an argument of the
// wrong kind is printed unchanged and uses none up: "%d of %s" with the text "ten" and then the
// integer 3 gives "%d of ten". Any other letter after "%" is also printed as it stands, so "%%"
// yields both signs. Surplus arguments are ignored.
std::string NimbelLabel::formatText(const std::string& format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    std::size_t next = 0;
    // The next argument when it suits the placeholder; otherwise the placeholder is printed as it stands.
    const auto take = [&arguments, &next](bool (*suits)(const FormatArgument&)) -> const FormatArgument* {
        if (next >= arguments.size() || !suits(arguments[next])) return nullptr;
        return &arguments[next++];
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= format.size()) break;  // a trailing "%" is dropped
        const char kind = format[++i];
        const FormatArgument* argument = nullptr;
        if (kind == 'd') {
            argument = take([](const FormatArgument& a) { return a.kind == FormatArgument::Kind::Integer; });
            if (argument) out += std::to_string(static_cast<std::int32_t>(argument->integer));
        } else if (kind == 'f') {
            argument = take([](const FormatArgument& a) { return a.kind != FormatArgument::Kind::Text; });
            if (argument) {
                const double value = argument->kind == FormatArgument::Kind::Number
                                         ? argument->number
                                         : static_cast<double>(argument->integer);
                char buffer[64];
                // Six significant digits without trailing zeros: 2.50 prints as 2.5, 3.14159265 as
                // 3.14159 and 1234567 as 1.23457e+06. The precision keeps the result far below 64
                // characters.
                std::snprintf(buffer, sizeof buffer, "%.*g", kGeneralDigits, value);
                out += buffer;
            }
        } else if (kind == 's') {
            argument = take([](const FormatArgument& a) { return a.kind == FormatArgument::Kind::Text; });
            if (argument) out += argument->text;
        }
        if (argument == nullptr) {
            out.push_back('%');
            out.push_back(kind);
        }
    }
    return out;
}

// The division drops the remainder, so 12 * kKilo + 1 reads "12k" once it reaches m_kiloUnitMin.
// The suffix depends on the number having changed, so a 0 stays "0" even when the minimum lets it
// through. Negative values are shortened only if the minimum is negative as well.
std::string NimbelLabel::numberText(int value) const {
    int shown = value;
    if (m_kiloUnitEnabled && shown >= m_kiloUnitMin) shown = value / kKilo;
    std::string text = std::to_string(shown);
    if (shown != value) text += "k";
    return text;
}

void NimbelLabel::setIntValue(int value) {
    m_intValue = value;
    // Moving the shown value along with the target makes the label jump, and gives the next count
    // its starting point.
    m_showValue = value;
    setString(numberText(value));
}

// The text stays as it is until the first tick. Calling this during a count just moves the target,
// and the count goes on from the number now shown.
void NimbelLabel::setIntValueInStep(int value) {
    m_intValue = value;
    _setInChangeIntValue(true);
}

void NimbelLabel::_setInChangeIntValue(bool counting) {
    // Keeps the tick from being scheduled twice under the same key, and lets setString call this
    // whether or not a count runs.
    if (counting == m_inChangeIntValue) return;
    m_inChangeIntValue = counting;
    if (counting) {
        schedule([this](float dt) { _changeIntValue(dt); }, kCountKey);
    } else {
        unschedule(kCountKey);
    }
}

void NimbelLabel::_changeIntValue(float) {
    const int d = m_intValue - m_showValue;
    if (d != 0) {
        // Each tick covers a share of the remaining distance plus one, so the count slows near its
        // end yet always moves. With a speed of 10 and 25 to go, the steps are 3, 3, 2 and so on;
        // at 1 to go, 0 + 1 lands on the target. A larger divisor counts more slowly, and it must
        // not be 0. The elapsed time is ignored, so the pace follows the tick rate.
        const int step = d / m_oneStepChangeValueSpeed + (d > 0 ? 1 : -1);
        // With a divisor of 1 and 5 to go, the step would be 6; this check lands on the target
        // instead of overshooting.
        const bool passes = d > 0 ? step >= d : step <= d;
        m_showValue = passes ? m_intValue : m_showValue + step;
    }
    TextLabel::setString(numberText(m_showValue));  // straight to the text: the count goes on
    if (m_showValue == m_intValue) _setInChangeIntValue(false);
    _refreshScale();
}

void NimbelLabel::setScale(float scale) {
    TextLabel::setScale(scale);
    // Remembers the scale the caller asked for. The fitting code calls TextLabel::setScale
    // instead, so that a shrunken scale does not replace it.
    m_baseScale = scale;
}

void NimbelLabel::setFixedWidth(float width) {
    const float previous = m_fixedWidth;
    m_fixedWidth = width;
    // Turning the limit off has to restore the scale here, because _refreshScale returns at once
    // for a width of 0.
    if (width == 0.0f && previous != 0.0f) TextLabel::setScale(m_baseScale);
    _refreshScale();
}

// Fits the unscaled text width into the fixed width, without enlarging beyond the base scale. With
// base scale 1 and a limit of 300, text 400 wide is scaled to 0.75; when it becomes 200 wide, the
// scale returns to 1. Empty text of width 0 does not reach the division, as 0 is not above a
// positive limit.
void NimbelLabel::_refreshScale() {
    if (m_fixedWidth <= 0.0f) return;
    const float width = contentSize().width;
    if (m_baseScale * width > m_fixedWidth) {
        TextLabel::setScale(m_fixedWidth / width);
    } else if (scaleX() != m_baseScale) {
        TextLabel::setScale(m_baseScale);
    }
}
