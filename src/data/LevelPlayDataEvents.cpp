// The level record's analytics events (kept apart from its saved form, which needs no analytics).
#include "data/LevelPlayData.h"

// Puts the id in front of each parameter value: for level 12, a value of "a" is sent as "12 - a".
// A "level" entry from the caller is skipped so it cannot replace the id.
void LevelPlayData::logEvent(const std::string& name, const SdkStatistics::Params& params) {
    const std::string idText = std::to_string(id);
    SdkStatistics::Params sent{{"level", idText}};
    for (const auto& entry : params)
        if (entry.first != "level") sent[entry.first] = idText + " - " + entry.second;
    SdkStatistics::getInstance()->logEvent(name, sent, 0);
}

void LevelPlayData::logEventOnce(const std::string& name, const SdkStatistics::Params& params) {
    if (islogEvent(name)) return;
    // Noted in the saved list before sending, so a later call with the same name stops above, even
    // with other parameters.
    events.push_back(name);
    logEvent(name, params);
}

// Unlike logEvent(), sends the caller's values unchanged; its own "level" and "scene" win over
// entries of the same name.
void LevelPlayData::sendVideoEvent(const char* event, const std::string& scene,
                                   const SdkStatistics::Params& params) const {
    SdkStatistics::Params sent{{"level", std::to_string(id)}, {"scene", scene}};
    for (const auto& entry : params)
        if (entry.first != "level" && entry.first != "scene") sent[entry.first] = entry.second;
    SdkStatistics::getInstance()->logEvent(event, sent, 0);
}

void LevelPlayData::logEventVideo(const std::string& scene, const SdkStatistics::Params& params) {
    sendVideoEvent("level_video", scene, params);
}

void LevelPlayData::logEventTryVideo(const std::string& scene, const SdkStatistics::Params& params) {
    sendVideoEvent("level_try_video", scene, params);
}
