#pragma once

#include <filesystem>
#include <string>

#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "engine/base/Counted.h"
#include "tests/src/support/GameDataRoot.h"

namespace testsupport {

// A fresh data root and package with fresh pool singletons; fails the test when records leak (anything
// counted that outlives the reset of every service).
class DataPoolRoot : public GameDataRoot {
protected:
    void SetUp() override {
        GameDataRoot::SetUp();
        liveBefore_ = brisk::Counted::liveObjects();
    }
    void TearDown() override {
        resetAll();
        EXPECT_EQ(brisk::Counted::liveObjects(), liveBefore_) << "records leaked";
        GameDataRoot::TearDown();
    }
    static void destroyPools() {
        LevelListPool::destroyInstance();
        LevelPool::destroyInstance();
        LevelSPool::destroyInstance();
        ShopPool::destroyInstance();
    }
    // Pool files ship in the package under "Data/Static/Pool/".
    void writePool(const std::string& poolName, const std::string& text) {
        package_.write(std::string("Data/Static/Pool/") + poolName + ".json", text);
    }
    // The encoded form.
    void writeEncodedPool(const std::string& poolName, const std::string& text) {
        std::filesystem::create_directories(package_.path() + "Data/Static/Pool");
        const std::string path = package_.path() + "Data/Static/Pool/" + poolName + ".xson";
        ASSERT_TRUE(GameIOTools::writeSecretToFullPath(text, path));
    }

private:
    std::int64_t liveBefore_ = 0;
};

}  // namespace testsupport
