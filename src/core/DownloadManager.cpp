#include "core/DownloadManager.h"

#include <atomic>
#include <memory>
#include <utility>

#include "engine/base/Log.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Files.h"

namespace {

std::atomic<std::size_t> liveTasks{0};

// One download: its callbacks, alive from the start of the request until it has reported.
class DownloadTask {
public:
    DownloadTask() { ++liveTasks; }
    ~DownloadTask() { --liveTasks; }
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    std::string storagePath;
    std::function<void()> onFileDone;
    std::function<void(std::vector<unsigned char>&)> onData;
    std::function<void()> onError;

    void report(const brisk::WebReply& reply) {
        if (!reply.succeeded) {
            fail();
            return;
        }
        if (!storagePath.empty()) {
            if (!brisk::Files::shared().writeBytes(storagePath, reply.body.data(), reply.body.size())) {
                fail();
                return;
            }
            if (onFileDone) onFileDone();
            return;
        }
        std::vector<unsigned char> bytes(reply.body.begin(), reply.body.end());
        if (onData) onData(bytes);
    }

private:
    void fail() {
        if (onError) onError();
    }
};

void start(const std::string& url, std::shared_ptr<DownloadTask> task) {
    brisk::WebRequest request;
    request.method = brisk::WebMethod::Get;
    request.url = url;
    // The reply closure is the task's only owner: once the client has run it and dropped it, the task goes.
    request.onReply = [task = std::move(task)](const brisk::WebReply& reply) { task->report(reply); };
    brisk::WebClient::shared().send(std::move(request));
}

}  // namespace

ServiceInstance<DownloadManager, AtExit::Destroy> DownloadManager::_instance;

DownloadManager* DownloadManager::getInstance() {
    return _instance.get([] { return new DownloadManager(); });
}

void DownloadManager::destroyInstance() { _instance.destroy(); }

void DownloadManager::downloadFile(const std::string& url, const std::string& storagePath,
                                   const std::function<void()>& onSuccess, const std::function<void()>& onError) {
    auto task = std::make_shared<DownloadTask>();
    task->storagePath = storagePath;
    task->onFileDone = onSuccess;
    task->onError = onError;
    // Nowhere to write (no path, or one outside the folders the game writes into): report at once
    // rather than fetch bytes that cannot be kept.
    if (storagePath.empty() || !brisk::Files::shared().insideWritableRoot(storagePath)) {
        if (!storagePath.empty()) BRISK_LOG_WARN("DownloadManager: refused download to %s", storagePath.c_str());
        task->report(brisk::WebReply{});
        return;
    }
    start(url, std::move(task));
}

void DownloadManager::downloadBuffer(const std::string& url,
                                     const std::function<void(std::vector<unsigned char>&)>& onData,
                                     const std::function<void()>& onError) {
    auto task = std::make_shared<DownloadTask>();
    task->onData = onData;
    task->onError = onError;
    start(url, std::move(task));
}

std::size_t DownloadManager::liveTaskCount() { return liveTasks.load(); }
