#pragma once

#include <string>
#include <vector>

#include "core/GameIOTools.h"
#include "engine/platform/Files.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// A fresh writable folder and a package folder for the game's file layer, for as long as it lives: every
// service is reset (resetAll) when it starts and ends, the engine's files point at the two folders and
// GameIOTools is made anew on them.
class GameDataFolders {
public:
    GameDataFolders() {
        resetAll();
        savedSearch_ = brisk::Files::shared().searchPaths();
        savedWritable_ = brisk::Files::shared().writablePath();
        brisk::Files::shared().setSearchPaths({package_.path()});
        brisk::Files::shared().setWritablePath(writable_.path());
        remakeFileLayer();
    }
    ~GameDataFolders() {
        resetAll();
        brisk::Files::shared().setSearchPaths(savedSearch_);
        brisk::Files::shared().setWritablePath(savedWritable_);
    }
    GameDataFolders(const GameDataFolders&) = delete;
    GameDataFolders& operator=(const GameDataFolders&) = delete;

    // A new GameIOTools, which asks SystemManager for the device code again.
    static void remakeFileLayer() {
        GameIOTools::destoryInstance();
        GameIOTools::getInstance();
    }
    GameIOTools& io() { return *GameIOTools::getInstance(); }
    std::string dataRoot() const { return writable_.path() + "Data/"; }
    // Writes a file under the data root and returns its full path.
    std::string writeData(const std::string& name, const std::string& content) {
        return writable_.write("Data/" + name, content);
    }
    static std::string bytesText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

    TempFolder writable_;
    TempFolder package_;

private:
    std::vector<std::string> savedSearch_;
    std::string savedWritable_;
};

}  // namespace testsupport
