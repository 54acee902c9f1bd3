#pragma once

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "world/GamePlayTimer.h"

class SmartLabel;

// A developer scene: the level names of "debugLevels.json" in a vertical scroll list. Opening an entry
// does nothing; the scene is a tool, reached by no path of the game.
class GameDebugScene : public brisk::Scene, public GamePlayTimer {
public:
    static constexpr const char* kLevelFile = "debugLevels.json";

    static std::vector<std::string> _nameList;

    static GameDebugScene* create();
    bool init() override;

    void gotoList();
    void openLevel(unsigned index);
    void updateTimer(float dt);

    brisk::Node* getContent() const { return content; }
    SmartLabel* getTimeLabel() const { return timeLabel; }
    void setTimeLabel(SmartLabel* label) { timeLabel = label; }

private:
    brisk::Node* content = nullptr;
    brisk::Node* second = nullptr;
    SmartLabel* timeLabel = nullptr;
};
