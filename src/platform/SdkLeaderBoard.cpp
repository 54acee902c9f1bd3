/*
 * The single SdkLeaderBoardAndroid is built on first request and handed out as the base type, so
 * callers need only the interface.
 */
#include "platform/SdkLeaderBoard.h"

#include "platform/SdkLeaderBoardAndroid.h"

ServiceInstance<SdkLeaderBoardAndroid, AtExit::Destroy> SdkLeaderBoardAndroid::_instance;

SdkLeaderBoard* SdkLeaderBoard::getInstance() {
    return SdkLeaderBoardAndroid::_instance.get([] { return new SdkLeaderBoardAndroid(); });
}

void SdkLeaderBoard::destroyInstance() { SdkLeaderBoardAndroid::_instance.destroy(); }

void SdkLeaderBoard::uploadScore(int, const std::string&) {}
void SdkLeaderBoard::openBoards(const std::string&) {}
