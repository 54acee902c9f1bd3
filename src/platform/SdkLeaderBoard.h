#pragma once

#include <string>

// Leaderboards. The base does nothing; the instance is an SdkLeaderBoardAndroid.
class SdkLeaderBoard {
public:
    static SdkLeaderBoard* getInstance();
    // Drops the instance; the next getInstance makes a fresh one (tests; the process exit does it too).
    static void destroyInstance();

    virtual void uploadScore(int score, const std::string& board);
    virtual void openBoards(const std::string& board);

protected:
    SdkLeaderBoard() = default;
    ~SdkLeaderBoard() = default;
};
