// Feeds arbitrary replies to the game-server and web-time requests through a real loopback server that
// answers every request with the input. The first byte picks the request (server request, server time,
// game setting, web time through the utility clock) and the reply's status, and whether the transfer
// breaks off before the body it announced; the rest is the body. A reply whose transfer broke never
// counts as an answer, a web time taken is sane, and every request is answered exactly once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "FuzzFolder.h"
#include "LoopbackServer.h"
#include "core/GameUtils.h"
#include "core/HttpSender.h"
#include "engine/base/DrainPool.h"
#include "engine/base/FrameQueue.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Stage.h"

namespace {

constexpr int kStatuses[] = {200, 200, 201, 204, 206, 301, 404, 500};

// Runs frames until `done` holds; a request that is never answered is a finding (a hang).
void runUntil(const std::atomic<bool>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done.load()) {
        if (std::chrono::steady_clock::now() > end) std::abort();
        brisk::Stage::shared().runFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    const std::string root = LoopbackServer::shared().url("");
    brisk::Settings::shared().setString(HttpSender::kGameServerHostSetting, root + "/");
    brisk::Settings::shared().setString(HttpSender::kWebTimeHostSetting, root);
    HttpSender::getInstance()->setServerURL(root + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int request = data[0] & 3;
    const int status = kStatuses[(data[0] >> 2) & 7];
    const bool cut = (data[0] & 0x20) != 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    LoopbackServer::shared().setAnswer("HTTP/1.1 " + std::to_string(status) + " Fuzz\r\nContent-Length: " +
                                       std::to_string(body.size() + (cut ? 16 : 0)) +
                                       "\r\nConnection: close\r\n\r\n" + body);

    HttpSender* sender = HttpSender::getInstance();
    std::atomic<bool> done{false};
    int answers = 0;
    switch (request) {
        case 0:
            sender->sendServerRequest(
                "fuzz.json", "a=1",
                [&](const rapidjson::Value* answer, const std::string&) {
                    ++answers;
                    if (cut && answer != nullptr) std::abort();
                    done = true;
                },
                1.0f);
            break;
        case 1:
            sender->checkServerTime(
                [&](std::uint64_t time) {
                    ++answers;
                    if (cut && time != 0) std::abort();
                    done = true;
                },
                1.0f);
            break;
        case 2:
            sender->sendServerRequestForGameSetting(
                "fuzz",
                [&](const char* custom, const std::string&) {
                    ++answers;
                    if (cut && custom != nullptr) std::abort();
                    done = true;
                },
                1.0f);
            break;
        default:
            GameUtils::destroyInstance();
            GameUtils::getInstance()->refreshWebTime(
                [&](std::int64_t time) {
                    ++answers;
                    if (time != 0 && (cut || !GameUtils::isSaneWebTime(time))) std::abort();
                    if (time != 0 && GameUtils::getInstance()->getWebTime() == 0) std::abort();
                    done = true;
                },
                1.0f);
            break;
    }
    runUntil(done);
    brisk::Stage::shared().runFrame();
    if (answers != 1) std::abort();
    brisk::DrainPool::current().drain();
    return 0;
}
