#pragma once

#include <string>

#include "core/ServiceInstance.h"
#include "platform/SdkLeaderBoard.h"

// Leaderboards of the host's "sdk/group/leaderboard/LeaderBoard", called on the caller's thread; without
// the class or method nothing happens.
class SdkLeaderBoardAndroid final : public SdkLeaderBoard {
public:
    static constexpr const char* kJavaClass = "sdk/group/leaderboard/LeaderBoard";

    void uploadScore(int score, const std::string& board) override;
    void openBoards(const std::string& board) override;

private:
    SdkLeaderBoardAndroid() = default;
    friend class SdkLeaderBoard;
    static ServiceInstance<SdkLeaderBoardAndroid, AtExit::Destroy> _instance;
};
