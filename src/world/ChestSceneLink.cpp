#include "world/ChestSceneLink.h"

namespace {
ChestSceneLink* g_testLink = nullptr;
}  // namespace

// The gameplay scene of the game flow answers here once it exists.
ChestSceneLink* ChestSceneLink::running() { return g_testLink; }

void ChestSceneLink::setRunningForTesting(ChestSceneLink* link) { g_testLink = link; }
