#pragma once

#include <string>

#include "engine/base/Value.h"

namespace brisk {

// Stored settings: small named values kept in "settings.plist" in the writable folder. Values are
// written by `flush` (atomically). A file that cannot be read as settings is moved aside to
// "settings.plist.corrupt-<n>" (never overwritten in place) and the defaults apply.
class Settings {
public:
    static constexpr const char* kFileName = "settings.plist";
    // An unreadable file is kept as "settings.plist.corrupt-<n>", each one under the next free n.
    static constexpr const char* kCorruptSuffix = ".corrupt-";
    static constexpr int kMaxCorruptKept = 20;

    // Follows the writable path of `Files`: when it changes, the settings are read again from there.
    static Settings& shared();

    explicit Settings(std::string filePath);

    bool getBool(const std::string& key, bool fallback = false);
    int getInt(const std::string& key, int fallback = 0);
    float getFloat(const std::string& key, float fallback = 0.0f);
    double getDouble(const std::string& key, double fallback = 0.0);
    std::string getString(const std::string& key, const std::string& fallback = std::string());
    bool has(const std::string& key);

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the values to disk; false (and a log line) when that failed, the old file then stays.
    [[nodiscard]] bool flush();
    const std::string& filePath() const { return filePath_; }

private:
    const Value* find(const std::string& key);
    void load();

    std::string filePath_;
    ValueMap values_;
    bool loaded_ = false;
};

}  // namespace brisk
