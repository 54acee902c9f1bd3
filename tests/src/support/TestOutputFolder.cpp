// The game's suite writes pictures for a look by eye under the build folder (TEST_BINARY_DIR), besides
// the writable folders of its fixtures: the file layer is told so once, before any test runs.
#include <string>

#include "engine/platform/Files.h"

namespace {

const bool kBuildFolderTakesWrites = [] {
    brisk::Files::shared().addOutputRoot(std::string(TEST_BINARY_DIR) + "/");
    return true;
}();

}  // namespace
