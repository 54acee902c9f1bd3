#pragma once

#include <gtest/gtest.h>

#include "tests/src/support/GameDataFolders.h"

namespace testsupport {

// The fixture form of GameDataFolders.
class GameDataRoot : public ::testing::Test, public GameDataFolders {};

}  // namespace testsupport
