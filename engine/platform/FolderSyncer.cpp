#include "engine/platform/FolderSyncer.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace brisk {

FolderSyncer& FolderSyncer::shared() {
    static FolderSyncer* syncer = new FolderSyncer();
    return *syncer;
}

FolderSyncer::FolderSyncer() : changed_(new std::condition_variable()) {
    // A fork copies the lock as the other threads held it and none of the threads: the lock is taken
    // around the fork so the child gets it whole, and the child starts afresh.
    ::pthread_atfork([] { shared().mutex_.lock(); }, [] { shared().mutex_.unlock(); }, [] { shared().afterFork(); });
    std::atexit([] { shared().flush(); });
}

void FolderSyncer::afterFork() {
    folders_.clear();
    threadStarted_ = false;
    syncing_ = false;
    flushing_ = 0;
    held_ = false;
    // The parent's threads may have been waiting on the old condition; it is left as it is.
    changed_ = new std::condition_variable();
    mutex_.unlock();
}

void FolderSyncer::request(const std::string& folder) {
    std::unique_lock<std::mutex> lock(mutex_);
    // One waiting sync serves every rename before it.
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
    if (!threadStarted_) {
        try {
            std::thread([this] { run(); }).detach();
            threadStarted_ = true;
        } catch (const std::system_error& error) {
            BRISK_LOG_WARN("FolderSyncer: no background thread (%s); the folder is synced at once", error.what());
            lock.unlock();
            flush();
            return;
        }
    }
    changed_->notify_all();
}

void FolderSyncer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_->wait(lock, [this] { return !held_ && !folders_.empty(); });
        const std::string folder = std::move(folders_.front());
        folders_.pop_front();
        syncing_ = true;
        lock.unlock();
        Files::syncFolder(folder);
        lock.lock();
        syncing_ = false;
        changed_->notify_all();
    }
}

void FolderSyncer::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::deque<std::string> folders;
    folders.swap(folders_);
    flushing_ += folders.size();
    lock.unlock();
    for (const std::string& folder : folders) Files::syncFolder(folder);
    lock.lock();
    flushing_ -= folders.size();
    changed_->wait(lock, [this] { return !syncing_; });
}

std::size_t FolderSyncer::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return folders_.size() + flushing_ + (syncing_ ? 1 : 0);
}

void FolderSyncer::holdForTests(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
    changed_->notify_all();
}

}  // namespace brisk
