/*
 * Gives analytics a base whose reports do nothing, and holds the shared empty parameter map.
 */
#include "platform/SdkStatistics.h"

SdkStatistics::Params SdkStatistics::emptyMap;

// The map is public and mutable, so constructing an instance empties whatever was put in it.
SdkStatistics::SdkStatistics() { emptyMap.clear(); }

void SdkStatistics::logEvent(const std::string&, const Params&, std::int64_t) {}
void SdkStatistics::levelStart(const std::string&) {}
void SdkStatistics::levelFinish(const std::string&) {}
void SdkStatistics::levelFail(const std::string&) {}
void SdkStatistics::logEventFB(const std::string&, double) {}
void SdkStatistics::jumpToPrivacy() {}
int SdkStatistics::getProjectType() { return 0; }
