/*
 * Posts the game's requests and turns each reply into a call of the caller's answer function. The
 * request methods set the timeouts, then go through sendMessage, which joins the base URL and the
 * path and leaves the sorting of replies to an HttpCallbackHolder. JSON answers count as good when
 * "resultCode" is 1 and "data" is present in the expected form; the web time is read from plain
 * digits instead. The timeouts belong to the shared client, not to a request, so each call
 * replaces those set before it.
 */
#include "core/HttpSender.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "engine/base/JsonReader.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Settings.h"

namespace {

bool hasScheme(const std::string& host) { return host.find("://") != std::string::npos; }

// The answer text as a JSON object, or null when it is none.
const rapidjson::Value* answerObject(rapidjson::Document& document, const char* text) {
    // The result points into `document`, so callers must keep the document while they read the
    // answer or its data. Null text is parsed as empty text.
    if (!brisk::JsonReader::parse(document, text != nullptr ? std::string_view(text) : std::string_view()) || !document.IsObject()) return nullptr;
    return &document;
}

// "resultCode" when it is an integer, else the not-an-answer code.
int resultCodeOf(const rapidjson::Value* answer) {
    if (answer == nullptr) return HttpSender::kNotAnAnswer;
    const auto code = answer->FindMember("resultCode");
    if (code == answer->MemberEnd() || !code->value.IsInt()) return HttpSender::kNotAnAnswer;
    return code->value.GetInt();
}

// Null only when the member is missing; a "data" member holding JSON null still gives a pointer.
const rapidjson::Value* dataOf(const rapidjson::Value* answer) {
    if (answer == nullptr) return nullptr;
    const auto data = answer->FindMember("data");
    return data == answer->MemberEnd() ? nullptr : &data->value;
}

}  // namespace

ServiceInstance<HttpSender, AtExit::Destroy> HttpSender::_instance;

HttpSender* HttpSender::getInstance() {
    // The allocation can give null instead of throwing, so callers check the result, as
    // refreshWebTime does.
    return _instance.get([] { return new (std::nothrow) HttpSender(); }, [](HttpSender& sender) { sender.init(); });
}

void HttpSender::destroyInstance() { _instance.destroy(); }

std::string HttpSender::gameServerURLFor(const std::string& host) {
    if (host.empty()) return std::string();
    // A host with a scheme is used as it stands and must bring its own port and path; a bare host
    // gets all three parts added.
    if (hasScheme(host)) return host;
    return "http://" + host + ":" + std::to_string(kGameServerPort) + kGameServerPath;
}

std::string HttpSender::webTimeURLFor(const std::string& host) {
    if (host.empty()) return std::string();
    // Unlike the game server's URL, this one gets its path even when the host has a scheme, and no
    // port is added.
    return (hasScheme(host) ? host : "http://" + host) + kWebTimePath;
}

void HttpSender::init() {
    setTimeoutForConnect(kDefaultTimeoutSeconds);
    setTimeoutForRead(kDefaultTimeoutSeconds);
    // The game server's host is read here once, while checkWebTime reads its host at every call.
    m_baseURL = gameServerURLFor(brisk::Settings::shared().getString(kGameServerHostSetting));
}

void HttpSender::setTimeoutForConnect(int seconds) { brisk::WebClient::shared().setConnectTimeoutSeconds(seconds); }
void HttpSender::setTimeoutForRead(int seconds) { brisk::WebClient::shared().setReadTimeoutSeconds(seconds); }
int HttpSender::getTimeoutForConnect() const { return brisk::WebClient::shared().connectTimeoutSeconds(); }
int HttpSender::getTimeoutForRead() const { return brisk::WebClient::shared().readTimeoutSeconds(); }

// The limit is tested before the cast, because converting a float too large for an int is
// undefined. 2.9 becomes 2.
void HttpSender::setBothTimeouts(float seconds) {
    // Truncated towards zero; the client raises anything under a second to one.
    const int whole = seconds >= static_cast<float>(std::numeric_limits<int>::max())
                          ? std::numeric_limits<int>::max()
                          : static_cast<int>(seconds);
    setTimeoutForConnect(whole);
    setTimeoutForRead(whole);
}

void HttpSender::sendMessage(const std::string& path, const std::string& body, const Success& success,
                             const Failure& failure) {
    brisk::WebRequest request;
    request.method = brisk::WebMethod::Post;
    // Joined without a separator, so the base URL must already end in whatever the path needs.
    request.url = m_baseURL + path;
    request.body.assign(body.begin(), body.end());
    // Shared because a std::function must be copyable; the reply callback's copies all reach the
    // same holder and its delivered mark.
    auto holder = std::make_shared<HttpCallbackHolder>(success, failure);
    request.onReply = [holder](const brisk::WebReply& reply) {
        holder->responseCallback(&brisk::WebClient::shared(), &reply);
    };
    brisk::WebClient::shared().send(std::move(request));
}

void HttpSender::sendServerRequest(const std::string& path, const std::string& body, const ServerAnswer& done,
                                   float timeoutSeconds) {
    setBothTimeouts(timeoutSeconds);
    sendMessage(
        path, body,
        [done](int, const char* text) {
            if (!done) return;
            rapidjson::Document document;
            const rapidjson::Value* answer = answerObject(document, text);
            const int code = resultCodeOf(answer);
            const rapidjson::Value* data = dataOf(answer);
            const std::string answerText = text != nullptr ? text : "";
            // `data` lives in the local document, so `done` must copy what it wants to keep. Other
            // answers give null and the code before the text, such as 5|{"resultCode":5}.
            if (code == 1 && data != nullptr) {
                done(data, answerText);
            } else {
                done(nullptr, std::to_string(code) + "|" + answerText);
            }
        },
        [done](int code, const char* error) {
            if (!done) return;
            // Same form as a refused answer, so a missing reply arrives as "0|no response".
            done(nullptr, error != nullptr ? std::to_string(code) + "|" + error : std::to_string(code));
        });
}

void HttpSender::checkServerTime(const TimeAnswer& done, float timeoutSeconds) {
    setBothTimeouts(timeoutSeconds);
    sendMessage(
        "getServer.json", "",
        [done](int, const char* text) {
            if (!done) return;
            rapidjson::Document document;
            const rapidjson::Value* answer = answerObject(document, text);
            const rapidjson::Value* data = dataOf(answer);
            // Only an unsigned whole number is taken; a quoted or negative time gives 0, the same
            // value as a failed request.
            const bool good = resultCodeOf(answer) == 1 && data != nullptr && data->IsUint64();
            done(good ? data->GetUint64() : 0);
        },
        [done](int, const char*) {
            if (done) done(0);
        });
}

void HttpSender::sendServerRequestForGameSetting(const std::string& gameId, const SettingAnswer& done,
                                                 float timeoutSeconds) {
    setBothTimeouts(timeoutSeconds);
    sendMessage(
        "getCustom.json", "gameId=" + gameId,
        [done](int, const char* text) {
            if (!done) return;
            rapidjson::Document document;
            const rapidjson::Value* answer = answerObject(document, text);
            const rapidjson::Value* data = dataOf(answer);
            const std::string answerText = text != nullptr ? text : "";
            if (resultCodeOf(answer) == 1 && data != nullptr && data->IsObject()) {
                const auto custom = data->FindMember("custom");
                if (custom != data->MemberEnd() && custom->value.IsString()) {
                    // The string belongs to the local document and is valid only during this call.
                    done(custom->value.GetString(), answerText);
                    return;
                }
            }
            // Here the raw answer goes along without a code in front, unlike in sendServerRequest.
            done(nullptr, answerText);
        },
        [done](int code, const char*) {
            if (done) done(nullptr, std::to_string(code));
        });
}

// Reads the leading decimal digits as seconds and returns milliseconds: "1700 x" gives 1700000.
// Text that doesn't start with a digit, a space included, gives 0.
std::uint64_t HttpSender::webTimeFromAnswer(const char* text) {
    if (text == nullptr) return 0;
    std::uint64_t seconds = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        // The bound is tested before the digit is added, so neither this step nor the final
        // multiplication can wrap. 18446744073709551 is the largest number accepted; ending it in
        // 2 gives 0.
        const std::uint64_t digit = static_cast<std::uint64_t>(*p - '0');
        // Seconds that would overflow once turned into milliseconds are no time at all.
        if (seconds > (std::numeric_limits<std::uint64_t>::max() / 1000 - digit) / 10) return 0;
        seconds = seconds * 10 + digit;
    }
    return seconds * 1000;
}

void HttpSender::checkWebTime(const TimeAnswer& done, float timeoutSeconds) {
    setBothTimeouts(timeoutSeconds);
    // The address is fixed when the request is built, so the base URL is put back at once.
    const std::string saved = m_baseURL;
    // sendMessage takes its address from m_baseURL, so the web-time address stands there for one
    // call, with an empty path. No other send may run between this line and the restore, or it
    // would go to the wrong host.
    m_baseURL = webTimeURLFor(brisk::Settings::shared().getString(kWebTimeHostSetting));
    sendMessage(
        "", "",
        [done](int, const char* text) {
            if (done) done(webTimeFromAnswer(text));
        },
        [done](int, const char*) {
            if (done) done(0);
        });
    m_baseURL = saved;
}
