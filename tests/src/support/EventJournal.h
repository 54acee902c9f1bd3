#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "world/GamePlayEvents.h"

namespace testsupport {

// A level world's listener for tests: every report of the views, in order, as a line ("progress 40",
// "checkPoint 35", "collection 1", "finishGame", "goldEffect", "finishView", "playerDie", "shieldActive",
// "shieldHit", "shieldEnd"). The shield requests keep their defaults.
class EventJournal : public GamePlayEvents {
public:
    void onShieldActive() override { lines.push_back("shieldActive"); }
    void onShieldHit(PhysicsLinkValue*) override { lines.push_back("shieldHit"); }
    void onShieldEnd() override { lines.push_back("shieldEnd"); }
    void onFinishGame(const brisk::Vec2&) override { lines.push_back("finishGame"); }
    void onFinishView() override { lines.push_back("finishView"); }
    void onPlayerDie() override { lines.push_back("playerDie"); }
    void onGoldEffect() override { lines.push_back("goldEffect"); }
    void onCheckPoint(int progress) override { lines.push_back("checkPoint " + std::to_string(progress)); }
    void onCollection(int count) override { lines.push_back("collection " + std::to_string(count)); }
    void onProgress(int progress) override { lines.push_back("progress " + std::to_string(progress)); }

    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    // The lines that start with `prefix`, in order.
    std::vector<std::string> linesOf(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        return found;
    }

    std::vector<std::string> lines;
};

}  // namespace testsupport
