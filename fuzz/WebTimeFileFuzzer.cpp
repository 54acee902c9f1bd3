// Feeds arbitrary bytes to the web-time clock as its saved file "wt.atm", under clocks the input also
// sets (its first 16 bytes: the monotonic clock in nanoseconds, the wall clock in milliseconds). A saved
// time that is taken must give a sane web time and local day, and save and read back to the same time;
// one that is refused leaves no web time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "core/GameUtils.h"
#include "engine/base/FrameQueue.h"
#include "engine/scene/Stage.h"

namespace {

std::int64_t wideAt(const std::uint8_t* data) {
    std::int64_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A new clock service under the given clocks, once its start-up request (which fails: no web-time host
// is set) has been answered: that answer falls back to the saved file, which must not race the input's.
GameUtils* fresh(std::int64_t monotonic, std::int64_t wall) {
    GameUtils::destroyInstance();
    GameUtils* utils = GameUtils::getInstance();
    utils->setClocks({[monotonic] { return monotonic; }, [wall] { return wall; }});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (utils->isInRefreshWebTime()) {
        if (std::chrono::steady_clock::now() > end) std::abort();
        brisk::Stage::shared().runFrame();
    }
    return utils;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    fuzzSubfolder("writable/userdata");
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    const std::int64_t monotonic = wideAt(data);
    const std::int64_t wall = wideAt(data + 8);
    std::remove((brisk::Files::shared().writablePath() + GameUtils::kWebTimeFile).c_str());
    GameUtils* utils = fresh(monotonic, wall);
    writeFixture(utils->webTimeFilePath(), data + 16, size - 16);
    if (!utils->refreshWebTimeFromSaveData()) {
        if (utils->getWebTime() != 0) std::abort();
        return 0;
    }
    const std::int64_t webTime = utils->getWebTime();
    if (!GameUtils::isSaneWebTime(webTime)) std::abort();
    (void)utils->getLocalDayByWebTime();
    std::int64_t seconds = 0;
    int minutes = 0, hours = 0, days = 0;
    utils->formatTime(webTime, true, &seconds, &minutes, &hours, &days);
    utils->_saveWebTimeData();
    utils = fresh(monotonic, wall);
    if (!utils->refreshWebTimeFromSaveData() || utils->getWebTime() != webTime) std::abort();
    return 0;
}
