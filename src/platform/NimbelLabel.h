#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/render/TextLabel.h"
#include "platform/NimbelLabelSetting.h"

// A TrueType label with a settings record applied in one call, texts looked up by id through the
// language manager with a small template formatter, an integer display that jumps or counts frame by
// frame (with an optional thousands unit "k"), and a fixed-width mode that shrinks the label to fit.
//
// The formatter takes typed arguments, not a C variable argument list, so a template read from a
// language file can never pull more arguments than were given: a placeholder is filled only by the next
// argument of its kind ("%d" an integer, "%f" a number, "%s" a text); one without such an argument is
// printed as it stands. GL thread only.
class NimbelLabel : public brisk::TextLabel {
public:
    static constexpr int kDefaultStepSpeed = 5;
    static constexpr int kDefaultKiloUnitMin = 10000;
    static constexpr int kKilo = 1000;
    static constexpr const char* kCountKey = "NimbelLabel:count";

    // One argument of the formatter.
    struct FormatArgument {
        enum class Kind { Integer, Number, Text };
        Kind kind = Kind::Integer;
        std::int64_t integer = 0;
        double number = 0.0;
        std::string text;
    };

    static NimbelLabel* create(const NimbelLabelSetting& setting);
    // A label on the engine's fallback face, for texts without a font file.
    static NimbelLabel* createWithNoTTF();
    static NimbelLabelSetting* getDefaultSetting();

    NimbelLabel();
    bool init() override;
    bool init(const NimbelLabelSetting& setting);
    bool initWithNoTTF();

    void setWithSetting(const NimbelLabelSetting& setting);
    // Changes the face's size only; the setting keeps its size.
    void setFontSize(float size);

    // Shows the text, stops a running count and refits.
    void setString(const std::string& text);
    void setStringWithID(const std::string& id);
    template <typename... Args>
    void setStringWithFormat(const std::string& format, const Args&... args) {
        setString(formatText(format, {toArgument(args)...}));
    }
    template <typename... Args>
    void setStringWithIDWithFormat(const std::string& id, const Args&... args) {
        const std::string formatted = formatText(textOfId(id), {toArgument(args)...});
        m_nowStringID = id;
        setString(formatted);
    }
    // The formatter itself: "%d", "%f" (six significant digits), "%s"; any other "%c" stays as it is;
    // a "%" that ends the template is dropped.
    static std::string formatText(const std::string& format, const std::vector<FormatArgument>& arguments);

    void setIntValue(int value);
    // Counts toward `value`, one step per frame, from the next frame on.
    void setIntValueInStep(int value);
    int getIntValue() const { return m_intValue; }
    int getShowValue() const { return m_showValue; }
    bool isCounting() const { return m_inChangeIntValue; }
    // 0 or less stores 1.
    void setOneStepChangeValueSpeed(int speed) { m_oneStepChangeValueSpeed = speed > 0 ? speed : 1; }
    void setKiloUnitEnabled(bool enabled, int minValue) {
        m_kiloUnitEnabled = enabled;
        m_kiloUnitMin = minValue;
    }
    bool isKiloUnitEnabled() const { return m_kiloUnitEnabled; }
    std::string numberText(int value) const;

    // Sets the node's scale and the base scale; does not refit.
    void setScale(float scale) override;
    using brisk::TextLabel::setScale;
    void setFixedWidth(float width);
    float getBaseScale() const { return m_baseScale; }

    const NimbelLabelSetting& getLabelSetting() const { return m_labelSetting; }
    const std::string& getNowStringID() const { return m_nowStringID; }

private:
    static FormatArgument toArgument(const std::string& text);
    static FormatArgument toArgument(const char* text);
    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    static FormatArgument toArgument(T value) {
        FormatArgument argument;
        if (std::is_floating_point<T>::value) {
            argument.kind = FormatArgument::Kind::Number;
            argument.number = static_cast<double>(value);
        } else {
            argument.integer = static_cast<std::int64_t>(value);
        }
        return argument;
    }
    static std::string textOfId(const std::string& id);

    void _init();
    void _setWithSettingInInit(const NimbelLabelSetting& setting);
    void _setInChangeIntValue(bool counting);
    void _changeIntValue(float dt);
    void _refreshScale();

    static NimbelLabelSetting m_defaultSetting;

    NimbelLabelSetting m_labelSetting;
    std::string m_nowStringID;
    int m_intValue = 0;
    int m_showValue = 0;
    bool m_inChangeIntValue = false;
    int m_oneStepChangeValueSpeed = kDefaultStepSpeed;
    bool m_kiloUnitEnabled = false;
    int m_kiloUnitMin = kDefaultKiloUnitMin;
    float m_baseScale = 1.0f;
    float m_fixedWidth = 0.0f;
};
