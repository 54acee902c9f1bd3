/*
 * Keeps the pointer to the running scene's link, which a link set for testing overrides.
 */
#include "world/ChestSceneLink.h"

ChestSceneLink* ChestSceneLink::live = nullptr;

namespace {
ChestSceneLink* g_testLink = nullptr;
}  // namespace

ChestSceneLink* ChestSceneLink::running() { return g_testLink != nullptr ? g_testLink : live; }

void ChestSceneLink::setRunningForTesting(ChestSceneLink* link) { g_testLink = link; }
