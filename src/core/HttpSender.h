#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "core/HttpCallbackHolder.h"
#include "core/ServiceInstance.h"

// The process-wide game-server client: posts a text body to the base URL followed by a path through the
// engine's HTTP client, and hands the answer or the failure to the caller's functions on the GL thread.
// Game-server answers are JSON objects with an integer "resultCode" (1 for success) and "data".
//
// The hosts are settings: "GameServerHost" names the game server (the base URL becomes
// "http://<host>:30000/Game_server_quandle/"; a value with a scheme, such as an https URL, is the base URL
// itself) and "WebTimeHost" the web-time service ("/ts.php" is added; "http://" when it has no scheme).
// Without a setting no request leaves the device: it fails at the next frame. https addresses are checked
// against the system's certificates.
class HttpSender {
public:
    using Success = HttpCallbackHolder::Success;
    using Failure = HttpCallbackHolder::Failure;
    using ServerAnswer = std::function<void(const rapidjson::Value* data, const std::string& text)>;
    using TimeAnswer = std::function<void(std::uint64_t)>;
    using SettingAnswer = std::function<void(const char* custom, const std::string& text)>;

    static constexpr const char* kGameServerHostSetting = "GameServerHost";
    static constexpr const char* kWebTimeHostSetting = "WebTimeHost";
    static constexpr int kGameServerPort = 30000;
    static constexpr const char* kGameServerPath = "/Game_server_quandle/";
    static constexpr const char* kWebTimePath = "/ts.php";
    static constexpr int kDefaultTimeoutSeconds = 3;
    // The result code of an answer that is not JSON or has no integer "resultCode".
    static constexpr int kNotAnAnswer = -777;

    // Made and initialised once, from whichever thread asks first; deleted by destroyInstance or when
    // the process exits.
    static HttpSender* getInstance();
    static void destroyInstance();

    // Time-outs of 3 seconds, base URL from the settings.
    void init();
    void setServerURL(const std::string& url) { m_baseURL = url; }
    const std::string& getServerURL() const { return m_baseURL; }
    // The engine HTTP client's process-wide time-outs, whole seconds.
    void setTimeoutForConnect(int seconds);
    void setTimeoutForRead(int seconds);
    int getTimeoutForConnect() const;
    int getTimeoutForRead() const;

    void sendMessage(const std::string& path, const std::string& body, const Success& success, const Failure& failure);
    // `done` gets the "data" of a successful answer and the answer text, or null and "<code>|<text>".
    void sendServerRequest(const std::string& path, const std::string& body, const ServerAnswer& done,
                           float timeoutSeconds);
    // `done` gets the server's time (a non-negative integer "data"), or 0.
    void checkServerTime(const TimeAnswer& done, float timeoutSeconds);
    // `done` gets the string "custom" of the answer's "data" and the answer text, or null.
    void sendServerRequestForGameSetting(const std::string& gameId, const SettingAnswer& done, float timeoutSeconds);
    // `done` gets the web time in milliseconds (the seconds the service answers, × 1000), or 0.
    void checkWebTime(const TimeAnswer& done, float timeoutSeconds);

    // The base URL a host setting names.
    static std::string gameServerURLFor(const std::string& host);
    static std::string webTimeURLFor(const std::string& host);
    // The web time in milliseconds that an answer text spells: the leading decimal seconds, up to the first
    // space or full stop; 0 when there are none (or they do not fit).
    static std::uint64_t webTimeFromAnswer(const char* text);

private:
    static ServiceInstance<HttpSender, AtExit::Destroy> _instance;
    HttpSender() = default;
    void setBothTimeouts(float seconds);

    std::string m_baseURL;
};
