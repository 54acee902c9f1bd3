#pragma once

#include <string>
#include <unordered_map>

// The ad mediation's settings: the game's id and servers for the server order, the configuration
// versions, whether the server copies are in force, and free-form extra arguments that Java asks for by
// key.
class AdsSetting {
public:
    // Replaces `extraArgs` with the "key:value" lines of the text ("\n" or "\r" ends a line; further
    // colons belong to the value; a line without one maps to itself; the first occurrence of a key wins).
    // A text without any ":" leaves the table empty.
    void refreshAdsSettingWithExtraArgsStr(const std::string& text);

    std::string appID;
    std::string mainServer;
    std::string secondServer;
    int versionNeed = 0;
    int version = 0;
    int controlVersion = 0;
    bool useServerFiles = false;
    std::unordered_map<std::string, std::string> extraArgs;
};
