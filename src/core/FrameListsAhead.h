#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

// The frame lists of sprite sheets (their ".plist" descriptions) read and parsed on the worker threads
// ahead of GameIOTools::loadFrameRes, keyed by the list's full path. A list read ahead serves every
// loadFrameRes of its sheet until it is dropped: a level's start preloads the same sheets twice (the
// title's start, then the gameplay scene's set-up), and the lists are files of the package, which do
// not change while the game runs. GL thread, but for the parsing.
class FrameListsAhead {
public:
    // Starts reading the list at `fullPath` unless it is already read ahead.
    static void request(const std::string& fullPath);
    // The parsed list of `fullPath` when it was read ahead, waiting for its parse; null when it was not
    // asked for or could not be read (the caller then reads the file itself, which reports why).
    static const brisk::ValueMap* find(const std::string& fullPath);
    // Forgets every list read ahead (the next level start asks anew).
    static void dropAll();
    static std::size_t size();
};
