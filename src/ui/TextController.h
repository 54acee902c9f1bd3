#pragma once

#include <map>
#include <string>

#include "core/LabelConfig.h"
#include "core/ServiceInstance.h"

// Texts and label styles for the device's language. A text is looked up by tag in its own small file
// "Text/<language>/<tag>" (0x00, the text, 0x00, 0x0A), first under the data root, then in the package;
// a tag without a file shows the tag itself. Styles come from the package's
// "Text/<language>/config.json"; the empty name and "default" always have one.
// GL thread only.
class TextController {
public:
    static constexpr const char* kTextFolder = "Text";
    static constexpr const char* kStyleFile = "config.json";
    static constexpr const char* kDefaultStyle = "default";
    static constexpr const char* kDefaultTextFile = "default_text";
    static constexpr const char* kDefaultTextTag = "default";

    // Created on the first call with the language of SystemManager (DeviceAnswers); null only when memory runs out.
    static TextController* getInstance();
    // Frees the styles, the texts and the instance; the next getInstance makes a fresh one.
    static void destroyInstance();
    // The same, spelled so by the game's callers.
    static void destoryInstance() { destroyInstance(); }
    static ServiceInstance<TextController> _instance;

    // Makes "Text" and "Text/<language>" under the data root, points the text folder there and reloads
    // the styles. A language that is not a plain name (see DeviceAnswers::usableLanguageTag) is "eng".
    void setLanguageTag(const std::string& language);
    // "Text/<language>/".
    const std::string& textFolder() const { return textFolder_; }

    void preloadConfigs();
    void insertConfig(const std::string& name, const LabelConfig& config);
    // The style of that name, or "default" for a name without one. Valid until the styles are reloaded.
    const LabelConfig& getLabelConfig(const std::string& name);

    // Writes the tag file under the data root, where it hides the package's from then on. The text ends
    // at its first zero byte. False when the tag would leave the text folder or the write fails.
    bool insertText(const std::string& tag, const std::string& text);
    // The tag's text, or `tag` itself when it is empty, has no file, or would leave the text folder.
    // The text is held until the next call that finds a file: copy it.
    const std::string& getTextByTag(const std::string& tag);
    // Replaces the first occurrence of `key` in `text` by `value`.
    static void replaceKeyByValue(std::string& text, const std::string& key, const std::string& value);

private:
    TextController() = default;

    std::string textFolder_;
    std::string scratch_;
    std::map<std::string, LabelConfig> styles_;
};
