#pragma once

#include <string>
#include <vector>

#include "core/LabelConfig.h"
#include "engine/math/Color.h"
#include "engine/render/TextLabel.h"
#include "ui/ShiningObject.h"

// The game's text label: a TrueType label built from a label style and a text tag, with the shining
// behaviour done by recolouring text, outline and shadow (brightness multiplies the base colours, grey
// shows their luminance), a one-shot flash and counting number displays.
//
// The base colours are what brightness and grey work from: the style's colours, and every later
// `setTextColor`. Brightness and grey never change them.
class SmartLabel : public brisk::TextLabel, public ShiningObject {
public:
    // The style of that name from the text controller ("default" for an unknown name) and the tag's
    // text; null when the label cannot be made (the font does not load).
    static SmartLabel* create(const std::string& styleName, const std::string& textKey);
    // A label of a font, a text shown as it is, two colours and an outline width; no shadow.
    static SmartLabel* create(const LabelConfig::FontDescription& font, const std::string& text,
                              const brisk::Rgba8& textColor, const brisk::Rgba8& outlineColor, int outlineSize);

    // A label to be made later, of a style and a text tag, or of a style and a text shown as it is.
    struct GlyphsAhead {
        std::string style;
        std::string textKey;
        std::string shownText;  // when not empty, shown instead of the tag's text
    };
    // Rasterizes the glyphs of these labels in a frame ahead (brisk::GLWorkAhead), so that making and
    // first drawing them makes none. Which glyphs are missing is known only once the labels are made,
    // so the job counts as one object.
    static void prepareGlyphsAhead(std::vector<GlyphsAhead> labels);

    ~SmartLabel() override;

    void setTextColor(const brisk::Rgba8& color) override;
    // Shows the tag's text in the current language.
    void setText(const std::string& textKey);

    void viewLightMultiple(float multiple) override;
    void viewGrey(bool grey) override;
    // The sine pulse, rising from the normal look.
    void startShining(float speed) override;
    void stopShining() override;
    bool isShining() const;
    // Shows `peak` at once and lowers the multiple linearly back to 1 over `duration` seconds.
    void sharkOnce(float duration, float peak);

    // The decimal number followed by the suffix.
    void viewNumber(int value, const std::string& suffix);
    // Counts linearly from `from` to `to` over `duration` seconds; a duration of 0 or less shows `to`
    // at once. Starting a count stops a running one.
    void runNumberView(int from, int to, float duration, const std::string& suffix);
    // Shows random numbers between the two (both included) for `duration` seconds, then the larger.
    void jumpNumberView(int first, int second, float duration, const std::string& suffix);
    bool isCounting() const;

    const brisk::RgbaF& getBaseTextColor() const { return _baseText; }
    const brisk::RgbaF& getBaseOutlineColor() const { return _baseOutline; }
    const brisk::RgbaF& getBaseShadowColor() const { return _baseShadow; }

    using brisk::TextLabel::init;
    virtual bool init(const LabelConfig::FontDescription& font, const std::string& text,
                      const brisk::Rgba8& textColor, const brisk::Rgba8& outlineColor, int outlineSize);
    virtual bool init(const LabelConfig& style, const std::string& textKey);

    void shiningStep(float dt);
    void sharkStep(float dt);
    void runNumberViewStep(float dt);
    void jumpNumberViewStep(float dt);

    SmartLabel() = default;

private:
    bool initLabel(const LabelConfig::FontDescription& font, const std::string& text);
    void stopCounts();

    brisk::RgbaF _baseText{1, 1, 1, 1};
    brisk::RgbaF _baseOutline{0, 0, 0, 0};
    brisk::RgbaF _baseShadow{0, 0, 0, 0};
    float _flashSlope = 0.0f;
    float _flashLeft = 0.0f;
    int _countStart = 0;
    int _countEnd = 0;
    float _countLeft = 0.0f;
    double _countRate = 0.0;
    std::string _numberSuffix;
};
