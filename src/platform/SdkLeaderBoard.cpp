#include "platform/SdkLeaderBoard.h"

#include "platform/SdkLeaderBoardAndroid.h"

SdkLeaderBoard* SdkLeaderBoard::getInstance() {
    static SdkLeaderBoardAndroid instance;
    return &instance;
}

void SdkLeaderBoard::uploadScore(int, const std::string&) {}
void SdkLeaderBoard::openBoards(const std::string&) {}
