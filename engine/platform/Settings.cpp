/*
 * Keeps named values in memory in front of a property list file. The file is read on the first
 * access of any kind, since getters, setters and flush all go through load; after that everything
 * works on the map, and changes reach the disk only through flush.
 */
#include "engine/platform/Settings.h"

#include <cstdio>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/PropertyList.h"

namespace brisk {

// A changed writable path replaces the object, which drops values not flushed and ends references
// returned earlier. Call this again for each use instead of keeping the reference.
Settings& Settings::shared() {
    // The holder is never deleted, so the settings can still be used while other statics are being
    // destroyed at exit.
    static std::unique_ptr<Settings>* current = new std::unique_ptr<Settings>();
    std::string path = Files::shared().writablePath() + kFileName;
    if (!*current || (*current)->filePath() != path) current->reset(new Settings(path));
    return **current;
}

Settings::Settings(std::string filePath) : filePath_(std::move(filePath)) {}

void Settings::load() {
    if (loaded_) return;
    // Set before reading, so a missing or unreadable file also counts as loaded and is not tried
    // again.
    loaded_ = true;
    Files& files = Files::shared();
    if (!files.exists(filePath_)) return;
    std::string text = files.readText(filePath_);
    ValueMap parsed;
    if (!text.empty() && PropertyList::parse(text, parsed)) {
        values_ = std::move(parsed);
        return;
    }
    // Keep the unreadable file for inspection (each one: a second never replaces the first); later
    // flushes write a fresh one beside it.
    const std::string aside = files.moveAside(filePath_, kCorruptSuffix, kMaxCorruptKept);
    if (!aside.empty())
        BRISK_LOG_WARN("Settings: %s is unreadable; kept as %s, defaults apply", filePath_.c_str(), aside.c_str());
    else
        BRISK_LOG_WARN("Settings: %s is unreadable and could not be moved aside", filePath_.c_str());
}

// The pointer leads into the map: use it before the entry is removed or the map replaced.
const Value* Settings::find(const std::string& key) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool Settings::getBool(const std::string& key, bool fallback) {
    const Value* v = find(key);
    return v ? v->asBool() : fallback;
}
int Settings::getInt(const std::string& key, int fallback) {
    const Value* v = find(key);
    return v ? v->asInt() : fallback;
}
float Settings::getFloat(const std::string& key, float fallback) {
    const Value* v = find(key);
    return v ? v->asFloat() : fallback;
}
double Settings::getDouble(const std::string& key, double fallback) {
    const Value* v = find(key);
    return v ? v->asDouble() : fallback;
}
std::string Settings::getString(const std::string& key, const std::string& fallback) {
    const Value* v = find(key);
    return v ? v->asString() : fallback;
}
bool Settings::has(const std::string& key) { return find(key) != nullptr; }

// Each setter loads first; otherwise a later load would replace the whole map and lose the new
// value.
void Settings::setBool(const std::string& key, bool value) { load(); values_[key] = Value(value); }
void Settings::setInt(const std::string& key, int value) { load(); values_[key] = Value(value); }
void Settings::setFloat(const std::string& key, float value) { load(); values_[key] = Value(static_cast<double>(value)); }
void Settings::setDouble(const std::string& key, double value) { load(); values_[key] = Value(value); }
void Settings::setString(const std::string& key, const std::string& value) { load(); values_[key] = Value(value); }
void Settings::remove(const std::string& key) { load(); values_.erase(key); }

bool Settings::flush() {
    // Without this, a flush before any other access would overwrite the stored file with an empty
    // map.
    load();
    if (!PropertyList::writeFile(filePath_, values_)) {
        BRISK_LOG_ERROR("Settings: could not write %s", filePath_.c_str());
        return false;
    }
    return true;
}

}  // namespace brisk
