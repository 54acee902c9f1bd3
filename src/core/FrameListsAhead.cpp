/*
 * Keeps one background read per list path: `request` fills a slot, and `find` waits on it and
 * lends out the parsed list, both through the one map that `listsAhead` creates on first use.
 */
#include "core/FrameListsAhead.h"

#include <map>
#include <memory>

#include "engine/base/WorkerResult.h"
#include "engine/platform/PropertyList.h"

namespace {

using ListAhead = brisk::WorkerResult<brisk::ValueMap>;

std::map<std::string, std::shared_ptr<ListAhead>>& listsAhead() {
    static std::map<std::string, std::shared_ptr<ListAhead>> lists;
    return lists;
}

}  // namespace

void FrameListsAhead::request(const std::string& fullPath) {
    std::shared_ptr<ListAhead>& slot = listsAhead()[fullPath];
    // A failed read keeps its slot too, so it is not tried again before `dropAll`.
    if (slot) return;
    slot = ListAhead::start([fullPath](brisk::ValueMap& list) { return brisk::PropertyList::readFile(fullPath, list); });
}

const brisk::ValueMap* FrameListsAhead::find(const std::string& fullPath) {
    const auto found = listsAhead().find(fullPath);
    if (found == listsAhead().end() || !found->second->wait()) return nullptr;
    return &found->second->value();
}

void FrameListsAhead::dropAll() { listsAhead().clear(); }

std::size_t FrameListsAhead::size() { return listsAhead().size(); }
