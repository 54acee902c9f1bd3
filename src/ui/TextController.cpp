/*
 * Keeps the label styles in memory and reads texts from their files at each look-up. Choosing a
 * language sets the text folder and reloads the styles, so it has to come before any text is
 * written or read. Writes go under the data root, and look-ups ask the file tools for the path to
 * read. Tags are checked before they become part of a path.
 */
#include "ui/TextController.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/DeviceAnswers.h"
#include "core/GameIOTools.h"
#include "engine/base/JsonReader.h"
#include "engine/platform/Files.h"

using brisk::Files;

namespace {

constexpr const char* kFontFolder = "fonts/";

// Members of the wrong JSON type read like missing ones.
int intMember(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : 0;
}

// Each channel takes the low 8 bits of its integer (300 is 44, -1 is 255).
std::uint8_t channel(const rapidjson::Value& object, const char* key) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(intMember(object, key)) & 0xFFu);
}

// A colour that is missing or not an object is transparent; a single missing channel inside one is
// 0.
brisk::Rgba8 colorMember(const rapidjson::Value& style, const char* key) {
    const auto member = style.FindMember(key);
    if (member == style.MemberEnd() || !member->value.IsObject()) return brisk::Rgba8::transparent();
    const rapidjson::Value& c = member->value;
    return {channel(c, "r"), channel(c, "g"), channel(c, "b"), channel(c, "a")};
}

// A style without a usable "fontFile" keeps the default font, so its labels still show.
std::string fontFile(const rapidjson::Value& style) {
    const auto member = style.FindMember("fontFile");
    if (member == style.MemberEnd() || !member->value.IsString() || member->value.GetStringLength() == 0)
        return LabelConfig::kDefaultFontFile;
    return kFontFolder + std::string(member->value.GetString(), member->value.GetStringLength());
}

// The mere presence of "shadow" turns the shadow on. If its value is not an object, its colour,
// offset and radius are all read as 0 from the empty object.
LabelConfig styleFrom(const rapidjson::Value& style) {
    const auto shadowMember = style.FindMember("shadow");
    const bool shadow = shadowMember != style.MemberEnd();
    static const rapidjson::Value kEmptyObject(rapidjson::kObjectType);
    // Bound by reference on both sides, since rapidjson values cannot be copied.
    const rapidjson::Value& s = shadow && shadowMember->value.IsObject() ? shadowMember->value : kEmptyObject;
    return LabelConfig(fontFile(style), intMember(style, "fontSize"), colorMember(style, "colorText"),
                       colorMember(style, "colorOutline"), intMember(style, "outlineSize"), shadow,
                       brisk::Rgba8(channel(s, "r"), channel(s, "g"), channel(s, "b"), channel(s, "a")),
                       brisk::Size(static_cast<float>(intMember(s, "w")), static_cast<float>(intMember(s, "h"))),
                       intMember(s, "radius"));
}

// A zero byte is refused because a path handed on as a C string would end there and name another
// file.
bool staysInTextFolder(const std::string& tag) {
    return !tag.empty() && tag.find('\0') == std::string::npos && Files::staysInsideRoot(tag);
}

}  // namespace

ServiceInstance<TextController> TextController::_instance;

TextController* TextController::getInstance() {
    return _instance.get([] {
        TextController* created = new (std::nothrow) TextController();
        if (created == nullptr) return created;
        // The language comes first: insertText writes into the folder that this call sets.
        created->setLanguageTag(DeviceAnswers::device().getLanguage());
        created->insertText(kDefaultTextTag, Files::shared().readText(kDefaultTextFile));
        return created;
    });
}

void TextController::destroyInstance() { _instance.destroy(); }

void TextController::setLanguageTag(const std::string& language) {
    const std::string folder = DeviceAnswers::usableLanguageTag(language);
    GameIOTools* io = GameIOTools::getInstance();
    if (io != nullptr) {
        // The outer folder is made before the one inside it.
        io->createFolderInDataRoot(kTextFolder);
        io->createFolderInDataRoot(std::string(kTextFolder) + "/" + folder);
    }
    // Ends in a slash because file names are appended to it directly. It is set even when no
    // folder could be made, so styles can still be read.
    textFolder_ = std::string(kTextFolder) + "/" + folder + "/";
    preloadConfigs();
}

void TextController::preloadConfigs() {
    // Ends the life of every reference handed out by getLabelConfig.
    styles_.clear();
    // Both fallbacks go in before the file is read, so a missing or broken file still leaves them.
    // The file can replace "default", but not the empty name, which the loop skips.
    styles_[""] = LabelConfig();
    styles_[kDefaultStyle] = LabelConfig();

    const std::string text = Files::shared().readText(textFolder_ + kStyleFile);
    if (text.empty()) return;
    rapidjson::Document document;
    if (!brisk::JsonReader::parse(document, text) || !document.IsObject()) return;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        if (name.empty() || !it->value.IsObject()) continue;
        insertConfig(name, styleFrom(it->value));
    }
}

void TextController::insertConfig(const std::string& name, const LabelConfig& config) {
    styles_.insert_or_assign(name, config);
}

const LabelConfig& TextController::getLabelConfig(const std::string& name) {
    const auto found = styles_.find(name);
    if (found != styles_.end()) return found->second;
    // Adds a plain style only if "default" is absent; an existing one is returned unchanged.
    return styles_.try_emplace(kDefaultStyle).first->second;
}

bool TextController::insertText(const std::string& tag, const std::string& text) {
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr || !staysInTextFolder(tag)) return false;
    // Builds the bytes that getTextByTag looks for: "Hi" becomes 00 48 69 00 0A. The leading zero
    // has to be there, as reading starts just after the first one.
    std::string file(1, '\0');
    file.append(text, 0, text.find('\0'));
    file.push_back('\0');
    file.push_back('\n');
    return Files::shared().writeBytes(io->getDataRootPath() + textFolder_ + tag, file.data(), file.size());
}

const std::string& TextController::getTextByTag(const std::string& tag) {
    GameIOTools* io = GameIOTools::getInstance();
    // Here and below, returning `tag` hands back the caller's own string, so the result lives only
    // as long as that does.
    if (io == nullptr || !staysInTextFolder(tag)) return tag;
    const std::string path = io->getCorrectFilePath(textFolder_ + tag);
    if (path.empty()) return tag;

    // Cleared before reading, so a file that is found but cannot be read gives an empty text and
    // not the previous one.
    scratch_.clear();
    std::vector<std::uint8_t> bytes;
    if (!Files::shared().readBytes(path, bytes)) return scratch_;
    // The text runs from after the first zero to the next one, or to the end of the file if none
    // follows. A file without a zero gives an empty text.
    auto start = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (start != bytes.end()) {
        ++start;
        scratch_.assign(start, std::find(start, bytes.end(), std::uint8_t{0}));
    }
    return scratch_;
}

void TextController::replaceKeyByValue(std::string& text, const std::string& key, const std::string& value) {
    // An empty key would be found at position 0, and the value would be inserted in front of the
    // text.
    if (key.empty()) return;
    const std::size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
}
