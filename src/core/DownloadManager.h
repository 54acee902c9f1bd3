#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/ServiceInstance.h"

// Starts downloads of one URL into a file or into memory through the engine's HTTP client and reports
// the outcome through callbacks on the GL thread (at the start of the frame after the answer came).
// Each download owns a small task that holds its callbacks; the task is released as soon as it has
// reported, so finished downloads keep nothing alive. An empty callback is skipped.
class DownloadManager {
public:
    static DownloadManager* getInstance();
    // Downloads already started keep their tasks and still report.
    static void destroyInstance();

    // Downloads `url` into the file at `storagePath`, replacing it atomically; a failed answer, a non-2xx
    // status or a file that cannot be written reports `onError` and leaves any previous file whole.
    void downloadFile(const std::string& url, const std::string& storagePath, const std::function<void()>& onSuccess,
                      const std::function<void()>& onError);
    // Downloads `url` into memory and hands the bytes to `onData`.
    void downloadBuffer(const std::string& url, const std::function<void(std::vector<unsigned char>&)>& onData,
                        const std::function<void()>& onError);

    // Downloads started and not yet reported (their tasks are alive).
    static std::size_t liveTaskCount();

private:
    static ServiceInstance<DownloadManager, AtExit::Destroy> _instance;
};
