// Feeds an arbitrary ad server order (JSON text, as the game server answers it) to the ad mediation:
// the order is taken (`handleServerOrder`), its sections are written as the server copies, and the
// configuration is reloaded from them (`reloadStaticInfos`: settings, scenes, groups and their unit
// orders, units). Then every queue is asked for its positions with the stored show count: each list
// index tried must lie inside the queue. Each input starts without server copies.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <rapidjson/document.h>

#include "FuzzFolder.h"
#include "ads/AdsGroupController.h"
#include "ads/AdsQueue.h"
#include "ads/AdsUnit.h"
#include "core/DataCoder.h"
#include "engine/base/FrameQueue.h"
#include "engine/base/JsonReader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void removeServerCopies() {
    for (const char* name : {AdsGroupController::kServerSettingFile, AdsGroupController::kServerArgsFile,
                             AdsGroupController::kServerSceneFile, AdsGroupController::kServerGroupFile,
                             AdsGroupController::kServerUnitsFile}) {
        std::error_code ignored;
        std::filesystem::remove(DataCoder::getInstance()->getUserDataPath() + name, ignored);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    std::error_code ignored;
    std::filesystem::create_directories(DataCoder::getInstance()->getUserDataPath(), ignored);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    removeServerCopies();
    AdsGroupController::destroyInstance();
    AdsGroupController* ads = AdsGroupController::getInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document order;
    const bool parsed = brisk::JsonReader::parse(order, text);
    ads->handleServerOrder(parsed ? &order : nullptr);
    ads->reloadStaticInfos();
    for (AdsUnit* unit : ads->getInitUnits()) {
        AdsQueue* queue = ads->getQueue(unit->queueID);
        check(queue != nullptr);
        const int count = queue->getUnitsCount();
        // A stored show count anywhere in the int range, the top of it included.
        queue->showCount = static_cast<int>(0x7fffffffu - static_cast<unsigned>(size & 0xff) * 0x01010101u);
        int start = 0;
        for (int end = 0; queue->_gainLoadingCount(&end); start = end) {
            for (int i = start; i < end; ++i) {
                const int index = queue->positionToIndex(i, start, end, count);
                check(index >= 0 && index < count);
            }
        }
    }
    AdsGroupController::destroyInstance();
    return 0;
}
