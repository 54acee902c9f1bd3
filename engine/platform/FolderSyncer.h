#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace brisk {

// Makes the entries of folders durable off the calling thread. `Files::writeBytes` returns with its new
// file written, synced and renamed into place, so a killed process keeps it; only the sync of the folder,
// which makes the rename itself survive a power failure, is left to this syncer. Until that sync a power
// failure can only bring back the old file, which is whole.
//
// One background thread syncs the folders in the order they were asked for; a folder asked for again
// while it still waits is synced once (one sync makes every rename before it durable). `flush` waits
// until every folder asked for before it is synced: called where the process pauses or ends (the game's
// background and end, and at exit), and by anything that must know a write is durable. A forked child
// starts with nothing waiting and a thread of its own. Any thread.
class FolderSyncer {
public:
    static FolderSyncer& shared();

    void request(const std::string& folder);
    // Syncs on the calling thread what still waits, then waits for the sync the background thread is in.
    void flush();
    // Folders asked for whose sync has not ended.
    std::size_t waiting() const;

    // For tests: while held the background thread starts no sync, so what waits stays until a flush.
    void holdForTests(bool held);

private:
    FolderSyncer();
    void run();
    void afterFork();

    mutable std::mutex mutex_;
    // Replaced in a forked child, where the parent's waiters would never leave the old one.
    std::condition_variable* changed_;
    std::deque<std::string> folders_;
    bool threadStarted_ = false;
    bool syncing_ = false;             // the background thread is in a sync
    std::size_t flushing_ = 0;         // folders a flush is syncing
    bool held_ = false;
};

}  // namespace brisk
