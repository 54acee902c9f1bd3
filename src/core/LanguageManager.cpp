/*
 * Keeps the current language and the text folder derived from it, and builds file paths from them.
 * Every language change ends in setLanguage, which updates both together; setLanguageSmartly first
 * looks for a folder that exists. Text and resource lookups share one scratch string for their
 * paths, so each lookup overwrites the path left by the one before.
 */
#include "core/LanguageManager.h"

#include <memory>
#include <new>

#include "core/DeviceAnswers.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

ServiceInstance<LanguageManager, AtExit::Destroy> LanguageManager::_instance;

LanguageManager* LanguageManager::getInstance() {
    return _instance.get([] { return new (std::nothrow) LanguageManager(); },
                         [](LanguageManager& manager) { manager._init(); });
}

void LanguageManager::destroyInstance() { _instance.destroy(); }

void LanguageManager::_init() {
    m_scratch.reserve(kScratchReserve);
    m_textFolder = kTextFolder;
    refreshNowUseLanuageBySystemLanuage();
}

void LanguageManager::refreshSystemLanuage() {}

void LanguageManager::refreshNowUseLanuageBySystemLanuage() {
    refreshSystemLanuage();
    setLanguageSmartly(m_systemLanguage);
}

bool LanguageManager::packageFolderExists(const std::string& folder) {
    const brisk::Files& files = brisk::Files::shared();
    if (brisk::Files::isAbsolute(folder)) return files.directoryExists(folder);
    if (!brisk::Files::staysInsideRoot(folder)) return false;
    // A relative folder counts as present as soon as one search path holds it.
    for (const std::string& root : files.searchPaths()) {
        if (files.directoryExists(root + folder)) return true;
    }
    return false;
}

void LanguageManager::setLanguageSmartly(std::string language) {
    if (language.empty() || !takesLanguage(language)) {
        setLanguage(std::string());
        return;
    }
    if (packageFolderExists(kTextFolder + language)) {
        setLanguage(language);
        return;
    }
    // For "pt_BR" without a folder of its own, the cut leaves "pt" and "text/pt" is tried. A tag
    // starting with '_' is cut to nothing and gives the empty language.
    const std::size_t cut = language.find('_');
    if (cut != std::string::npos) language.erase(cut);
    setLanguage(!language.empty() && packageFolderExists(kTextFolder + language) ? language : std::string());
}

bool LanguageManager::takesLanguage(const std::string& language) {
    if (DeviceAnswers::isPlainName(language, DeviceAnswers::kMaxLanguageTagLength)) return true;
    BRISK_LOG_WARN("LanguageManager: '%s' is not a plain language tag; the empty language is used", language.c_str());
    return false;
}

void LanguageManager::setLanguage(const std::string& language) {
    // The empty language skips the tag check, so the call below with an empty string ends after
    // one step.
    if (!language.empty() && !takesLanguage(language)) {
        setLanguage(std::string());
        return;
    }
    m_language = language;
    // "en" gives "text/en/"; the folder is not checked for existence here.
    m_textFolder = language.empty() ? std::string(kTextFolder) : kTextFolder + language + "/";
}

std::string LanguageManager::getStringByTextID(const std::string& id) {
    m_scratch = m_textFolder + id + kTextExtension;
    return brisk::Files::shared().readText(m_scratch);
}

const std::string& LanguageManager::foundWithoutExtension(const std::string& extension) {
    // Needs `m_scratch` to end with `extension`: "lang/logo.png" with ".png" keeps 13 - 4 = 9
    // characters, "lang/logo".
    m_scratch.erase(m_scratch.size() - extension.size());
    return m_scratch;
}

const std::string& LanguageManager::getLanguageResource(const std::string& name, const std::string& extension) {
    if (!m_language.empty()) {
        m_scratch = "lang_" + m_language + "/" + name + extension;
        if (brisk::Files::shared().exists(m_scratch)) return foundWithoutExtension(extension);
    }
    m_scratch = "lang/" + name + extension;
    if (brisk::Files::shared().exists(m_scratch)) return foundWithoutExtension(extension);
    // This is the caller's own string, not the scratch, so it must outlive the use of the returned
    // reference.
    return name;
}

std::vector<std::string> LanguageManager::getLanguageResources(const std::vector<std::string>& names,
                                                               const std::string& extension) {
    std::vector<std::string> found;
    found.reserve(names.size());
    // Each result is copied into the list before the next lookup overwrites the scratch.
    for (const std::string& name : names) found.push_back(getLanguageResource(name, extension));
    return found;
}
