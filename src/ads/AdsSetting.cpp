/*
 * Parses the free-form "key:value" text into the `extraArgs` table, one line at a time.
 */
#include "ads/AdsSetting.h"

void AdsSetting::refreshAdsSettingWithExtraArgsStr(const std::string& text) {
    extraArgs.clear();
    if (text.find(':') == std::string::npos) return;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        // A "\r\n" pair ends two lines, the second of them empty, which is skipped here as blank
        // lines are.
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            extraArgs.emplace(line, line);
        } else {
            extraArgs.emplace(line.substr(0, colon), line.substr(colon + 1));
        }
    }
}
