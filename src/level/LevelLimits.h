#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// The size a level may have. Each element becomes views, bodies and contacts, and overlapping elements
// make the first physics step cost the square of their count: a level far beyond what a designer makes
// would stall the game or exhaust its memory, so the level reader and the level checker refuse it. The
// limits lie far above the shipped levels (at most 8 elements of a kind, 28 in all, 8 KiB of text).
class LevelLimits {
public:
    static constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
    static constexpr std::size_t kMaxElementsPerKind = 256;
    static constexpr std::size_t kMaxElements = 1024;

    // The eight element lists of a level, by their keys.
    static constexpr const char* kElementKinds[] = {"buckets",     "monsters", "foods",  "winds",
                                                    "checkpoints", "guides",   "skills", "chests"};

    // Whether a level text of `bytes` may be read; otherwise `reason` names the limit.
    [[nodiscard]] static bool documentWithinLimit(std::size_t bytes, std::string& reason);
    // Whether the read level `root` keeps every element list and their sum within the limits; otherwise
    // `reason` names the first limit passed. Lists are found as the level reader finds them.
    [[nodiscard]] static bool elementsWithinLimits(const rapidjson::Value& root, std::string& reason);
};
