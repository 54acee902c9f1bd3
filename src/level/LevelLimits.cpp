/*
 * Turns away levels that are too large, writing a reason only when a check fails. The text size
 * can be tested before parsing, while the element counts need the parsed root.
 */
#include "level/LevelLimits.h"

#include "data/JsonMembers.h"

bool LevelLimits::documentWithinLimit(std::size_t bytes, std::string& reason) {
    if (bytes <= kMaxDocumentBytes) return true;
    reason = std::to_string(bytes) + " bytes of text, beyond the limit of " + std::to_string(kMaxDocumentBytes);
    return false;
}

bool LevelLimits::elementsWithinLimits(const rapidjson::Value& root, std::string& reason) {
    std::size_t total = 0;
    for (const char* kind : kElementKinds) {
        const rapidjson::Value* list = JsonMembers::findArray(root, kind);
        // A list that is not found counts as empty.
        if (list == nullptr) continue;
        const std::size_t count = list->Size();
        if (count > kMaxElementsPerKind) {
            reason = std::to_string(count) + " " + kind + ", beyond the limit of " +
                     std::to_string(kMaxElementsPerKind) + " elements of a kind";
            return false;
        }
        total += count;
    }
    // Lists can each pass alone and still be too many together: eight of 256 make 2048.
    if (total > kMaxElements) {
        reason = std::to_string(total) + " elements, beyond the limit of " + std::to_string(kMaxElements) +
                 " elements in all";
        return false;
    }
    return true;
}
