#pragma once

#include <string>
#include <vector>

#include "core/ServiceInstance.h"

// A second text service beside the text controller: text ids map to the package files
// "text/<language>/<id>.atx" ("text/<id>.atx" for no language), and resources have language variants
// under "lang_<language>/" or "lang/". The device language is never filled in here, so the manager
// starts on the empty language until a caller sets one. GL thread only.
class LanguageManager {
public:
    static constexpr const char* kTextFolder = "text/";
    static constexpr const char* kTextExtension = ".atx";
    static constexpr std::size_t kScratchReserve = 256;

    // Created on the first call; deleted by destroyInstance or when the process exits.
    static LanguageManager* getInstance();
    static void destroyInstance();

    void _init();
    // Keeps the system language as it is (empty).
    void refreshSystemLanuage();
    void refreshNowUseLanuageBySystemLanuage();
    // The language itself when "text/<language>" exists in the package, else its part before the first
    // '_' when that folder exists, else the empty language.
    void setLanguageSmartly(std::string language);
    // A language that is not a plain tag (DeviceAnswers::isPlainName, at most
    // DeviceAnswers::kMaxLanguageTagLength bytes) is the empty language, with a log line: the language
    // becomes part of every text and resource path.
    void setLanguage(const std::string& language);

    const std::string& getNowUseLanuage() const { return m_language; }
    const std::string& getSystemLanuage() const { return m_systemLanguage; }
    const std::string& getNowUseTextDir() const { return m_textFolder; }

    // The whole text of the id's file; empty when it is missing.
    std::string getStringByTextID(const std::string& id);
    // The language variant of a resource without its extension ("lang_<language>/<name>", else
    // "lang/<name>"), or `name` when there is none. The reference is overwritten by the next call.
    const std::string& getLanguageResource(const std::string& name, const std::string& extension);
    std::vector<std::string> getLanguageResources(const std::vector<std::string>& names, const std::string& extension);

private:
    LanguageManager() = default;
    static ServiceInstance<LanguageManager, AtExit::Destroy> _instance;
    static bool packageFolderExists(const std::string& folder);
    // False (logged) for a language that is not a plain tag.
    static bool takesLanguage(const std::string& language);
    const std::string& foundWithoutExtension(const std::string& extension);

    std::string m_language;
    std::string m_textFolder;
    std::string m_systemLanguage;
    std::string m_scratch;
};
