// Feeds arbitrary text to the static data tables ("pools") as the document of their pool file. The
// first byte picks the pool. Whatever loads must be kept in ascending id order, found by its id and by
// its index, and be dropped entirely by the next load.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "data/BallSkinPool.h"
#include "data/DataUnit.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "engine/base/DrainPool.h"

namespace {

void check(DataUnits& pool) {
    std::vector<int> ids;
    pool.getAllUnitId(ids);
    if (ids.size() != pool.unitCount()) std::abort();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && ids[i - 1] >= ids[i]) std::abort();
        DataUnit* unit = pool.findUnit(ids[i]);
        if (unit == nullptr || pool.findUnitByIndex(static_cast<unsigned int>(i)) != unit) std::abort();
    }
    if (pool.findUnitByIndex(static_cast<unsigned int>(ids.size())) != nullptr) std::abort();
}

template <typename Pool>
void load(const std::string& text) {
    Pool& pool = *Pool::getInstance();
    pool.loadFromText(text, Pool::kPoolName);
    check(pool);
    pool.loadFromText("{}", Pool::kPoolName);
    if (pool.unitCount() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0: load<BallSkinPool>(text); break;
        case 1: load<LevelListPool>(text); break;
        case 2: load<LevelPool>(text); break;
        case 3: load<LevelSPool>(text); break;
        default: load<ShopPool>(text); break;
    }
    brisk::DrainPool::current().drain();
    return 0;
}
