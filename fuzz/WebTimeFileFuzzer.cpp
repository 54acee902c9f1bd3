// Feeds arbitrary bytes to the web-time clock as its saved file "wt.atm", under clocks the input also
// sets (its first 16 bytes: the monotonic clock in nanoseconds, the wall clock in milliseconds). A saved
// time that is taken must give a sane web time and local day, and save and read back to the same time;
// one that is refused leaves no web time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "core/GameUtils.h"

namespace {

std::int64_t wideAt(const std::uint8_t* data) {
    std::int64_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    fuzzSubfolder("writable/userdata");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    const std::int64_t monotonic = wideAt(data);
    const std::int64_t wall = wideAt(data + 8);
    GameUtils::destroyInstance();
    GameUtils* utils = GameUtils::getInstance();
    utils->setClocks({[monotonic] { return monotonic; }, [wall] { return wall; }});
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
    GameUtils::destroyInstance();
    utils = GameUtils::getInstance();
    utils->setClocks({[monotonic] { return monotonic; }, [wall] { return wall; }});
    if (!utils->refreshWebTimeFromSaveData() || utils->getWebTime() != webTime) std::abort();
    return 0;
}
