/*
 * Exercises the shared web client against small servers on the loopback address, so no outside
 * network is needed. A test builds its requests, sendAll sends them and runs the frame queue until
 * the replies are in, and the test then inspects status, error text, body and tag. Server handlers
 * run on other threads, while replies must arrive on the frame thread. The client and the queue
 * are shared between tests, so the fixture restores the time-outs and empties the queue after each
 * one.
 */
#include "engine/net/WebClient.h"

#include "engine/base/FrameQueue.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace brisk {
namespace {

constexpr std::size_t kLargeBytes = 8u * 1024u * 1024u;

std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    // The letters step by 7 and shift once more every 4096 bytes, so a lost or repeated block
    // shows. Byte 0 is 'a', while byte 4096 is (28672 + 1) % 26 = 21, which is 'v'.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return text;
}

// A loopback server for one test, on a port the system picks.
class TestServer {
public:
    TestServer() {
        server_.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++helloHits;
            res.set_content("hello there", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        // Must watch the stop flag, or its thread would never finish and the destructor would wait
        // for ever.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Answers only when the test ends, long after any read time-out.
            while (!stopping_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("too late", "text/plain");
        });
        server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pattern(kLargeBytes), "application/octet-stream");
        });
        server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Announces 64 bytes, sends 5 and drops the connection.
            res.set_content_provider(64, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The provider is called again with offset 5 after the first piece; returning
                // false there breaks off the answer 59 bytes short.
                if (offset > 0) return false;
                sink.write("17123", 5);
                return true;
            });
        });
        server_.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            // The port is read when a request comes in, by which time binding has set it.
            res.set_redirect("http://127.0.0.1:" + std::to_string(port_) + "/hello");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Game") + "|" + req.body, "application/octet-stream");
        });
        // Registered last, since handlers are tried in order and this pattern would otherwise take
        // the GET requests meant for the ones above.
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++otherHits;
            res.status = 500;
        });
        server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        // Leaves ample room for the 2 MiB upload that one test sends to /echo.
        server_.set_payload_max_length(16u * 1024u * 1024u);
        // Bound before the thread starts, so the port is known as soon as the constructor returns.
        // The wait that follows makes sure that stop() later meets a server that is really
        // running.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        // Comes first so that a handler still held in /slow returns; only then can the server wind
        // down and its thread be joined.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

    // Atomic because the handlers count on server threads while the test reads from its own.
    std::atomic<int> helloHits{0};
    std::atomic<int> otherHits{0};

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

// A loopback port with nothing listening on it.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, and getsockname then tells which. The socket never
    // listens and is closed at once, so a connection to that port is refused.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A loopback server that answers one request with the bytes given, as they stand, and closes.
class RawAnswerServer {
public:
    // Raw sockets are used because an HTTP library would not send the malformed headers these
    // answers need.
    explicit RawAnswerServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 1);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The socket already listens at this point, so a client that connects before accept is
        // reached waits in the backlog instead of being refused.
        thread_ = std::thread([this] {
            const int client = ::accept(listener_, nullptr, nullptr);
            // Reached when the destructor shuts the listener down before any client has come.
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // Reads up to the blank line that ends the request headers. Closing a socket with
            // unread data can reset the connection, and the client might then lose the answer.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    // Shutting down wakes a thread still blocked in accept, which makes the join possible. The
    // descriptor is closed only after the join, so the thread never uses a closed or reused
    // number.
    ~RawAnswerServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/raw"; }

private:
    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Replies are expected on the thread that runs the test, so the queue has to know it as
        // the frame thread before anything is sent.
        FrameQueue::shared().setFrameThread(std::this_thread::get_id());
        connect_ = client().connectTimeoutSeconds();
        read_ = client().readTimeoutSeconds();
    }
    void TearDown() override {
        // The client is stopped before the queue is run for the last time, so replies still
        // waiting are used up here and do not turn up in the next test.
        client().shutdown();
        client().setConnectTimeoutSeconds(connect_);
        client().setReadTimeoutSeconds(read_);
        FrameQueue::shared().runPending();
    }
    static WebClient& client() { return WebClient::shared(); }

    static WebRequest get(const std::string& url, const std::string& tag = "") {
        WebRequest request;
        request.url = url;
        request.tag = tag;
        return request;
    }

    // Sends the requests and runs frames until every reply came; checks each callback ran on the frame
    // thread inside a frame. Replies come back in arrival order.
    std::vector<WebReply> sendAll(std::vector<WebRequest> requests) {
        // Shared with the callbacks, not plain locals: after a time-out a late reply may still run
        // from TearDown, when this function has long returned.
        auto replies = std::make_shared<std::vector<WebReply>>();
        auto insideFrame = std::make_shared<bool>(false);
        // Taken now because the requests are moved away in the loop.
        const std::size_t expected = requests.size();
        for (WebRequest& request : requests) {
            request.onReply = [replies, insideFrame](const WebReply& reply) {
                EXPECT_TRUE(FrameQueue::shared().isFrameThread());
                EXPECT_TRUE(*insideFrame) << "a reply ran outside the frame loop";
                replies->push_back(reply);
            };
            client().send(std::move(request));
        }
        // A limit for the whole batch, so a reply that never comes fails the test instead of
        // hanging it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (replies->size() < expected && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            *insideFrame = true;
            // The flag is true only around this call. A callback run by send, or at any other
            // moment, would find it false and be reported.
            FrameQueue::shared().runPending();
            *insideFrame = false;
        }
        EXPECT_EQ(replies->size(), expected) << "replies missing after 30 s";
        return *replies;
    }

    int connect_ = 0;
    int read_ = 0;
};

TEST_F(WebClientTest, SuccessCarriesStatusBodyAndTag) {
    TestServer server;
    const auto replies = sendAll({get(server.url("/hello"), "greeting")});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].succeeded);
    EXPECT_EQ(replies[0].statusCode, 200);
    EXPECT_EQ(replies[0].errorText, "");
    EXPECT_EQ(replies[0].bodyText(), "hello there");
    EXPECT_EQ(replies[0].tag, "greeting");
    // Nothing is pending once the reply has been handed over.
    EXPECT_EQ(client().pendingCount(), 0u);
}

// Success needs more than a completed transfer: a 404 sets an error text but keeps its status and
// body for the caller.
TEST_F(WebClientTest, NotFoundWithABodyIsAFailureThatKeepsTheBody) {
    TestServer server;
    const auto replies = sendAll({get(server.url("/missing"))});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].statusCode, 404);
    EXPECT_NE(replies[0].errorText, "");
    EXPECT_EQ(replies[0].bodyText(), "no such page");
}

TEST_F(WebClientTest, PostSendsHeadersAndBodyBytesAsGiven) {
    TestServer server;
    WebRequest request = get(server.url("/echo"));
    request.method = WebMethod::Post;
    request.headers = {"X-Game: bucket"};
    // The length is given because the text holds a zero byte: 7 characters, the zero and 4 more
    // make 12. Without it the string would end after "score=1".
    const std::string body("score=1\0tail", 12);  // bytes, not a C string
    request.body.assign(body.begin(), body.end());
    const auto replies = sendAll({std::move(request)});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].succeeded);
    // The server echoes the header value, a bar and the body, so one comparison covers both.
    EXPECT_EQ(replies[0].bodyText(), "bucket|" + body);
}

TEST_F(WebClientTest, StalledAnswerFailsAfterTheReadTimeout) {
    TestServer server;
    // The shortest time-out allowed keeps the test quick; /slow holds its answer until the server
    // is destroyed.
    client().setReadTimeoutSeconds(1);
    const auto replies = sendAll({get(server.url("/slow"))});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].succeeded);
    // Status 0 stands for no complete answer, which tells this failure apart from one the server
    // reported.
    EXPECT_EQ(replies[0].statusCode, 0);
    EXPECT_NE(replies[0].errorText, "");
    EXPECT_TRUE(replies[0].body.empty());
}

// Only a completed transfer is an answer: one that broke after its status line keeps no status 200.
TEST_F(WebClientTest, AnAnswerCutOffAfterItsStatusLineIsNoAnswer) {
    TestServer server;
    const auto replies = sendAll({get(server.url("/cut"))});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].statusCode, 0);
    EXPECT_NE(replies[0].errorText, "");
}

// A zero byte in a header is where curl stops reading, taking the answer for whole without its length
// or body: such an answer is broken, not an empty success.
TEST_F(WebClientTest, AnAnswerWithAZeroByteInItsHeadersIsNoAnswer) {
    const std::string zero(1, '\0');
    // The zero byte is placed before the header name, inside the value and inside the name, since
    // a check on only one part would miss the others.
    for (const std::string& header : {zero + "X-A: 1", "X-A: 1" + zero + "2", "X-A" + zero + ": 1"}) {
        // A fresh server each time, as it answers a single request. The header promises 64 bytes
        // but only 9 follow, so the answer is also short if its length is read.
        RawAnswerServer server("HTTP/1.1 200 OK\r\n" + header + "\r\nContent-Length: 64\r\n\r\nonly this");
        const auto replies = sendAll({get(server.url())});
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_FALSE(replies[0].succeeded) << replies[0].bodyText();
        EXPECT_EQ(replies[0].statusCode, 0);
        EXPECT_NE(replies[0].errorText, "");
    }
}

TEST_F(WebClientTest, RefusedConnectionFailsWithoutAStatus) {
    const auto replies = sendAll({get("http://127.0.0.1:" + std::to_string(closedPort()) + "/hello")});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].statusCode, 0);
    EXPECT_NE(replies[0].errorText, "");
}

TEST_F(WebClientTest, LargeBodiesArriveWhole) {
    TestServer server;
    WebRequest upload = get(server.url("/echo"));
    upload.method = WebMethod::Post;
    upload.headers = {"Content-Type: application/octet-stream"};
    const std::string sent = pattern(2u * 1024u * 1024u);
    upload.body.assign(sent.begin(), sent.end());
    // Both transfers run together and may finish in either order, so the loop tells them apart by
    // tag; the upload has an empty one.
    const auto replies = sendAll({get(server.url("/large"), "download"), std::move(upload)});
    ASSERT_EQ(replies.size(), 2u);
    for (const WebReply& reply : replies) {
        ASSERT_TRUE(reply.succeeded) << reply.errorText;
        // The upload sends no X-Game header, so its echo starts directly with the bar.
        const std::string expected = reply.tag == "download" ? pattern(kLargeBytes) : "|" + sent;
        // Compares inside EXPECT_TRUE so that a mismatch prints a size and not megabytes of text.
        EXPECT_TRUE(reply.bodyText() == expected) << reply.tag << ": " << reply.body.size() << " bytes";
    }
}

TEST_F(WebClientTest, SeveralRequestsAtOnceEachGetTheirOwnReply) {
    TestServer server;
    // Ends the stalled request after 2 seconds, well within the 30 that sendAll waits, yet late
    // enough for the quick ones to finish first.
    client().setReadTimeoutSeconds(2);
    std::vector<WebRequest> requests;
    requests.push_back(get(server.url("/slow"), "slow"));  // first in, but must not hold up the others
    for (int i = 0; i < 8; ++i) requests.push_back(get(server.url("/hello"), "hello-" + std::to_string(i)));
    requests.push_back(get(server.url("/missing"), "missing"));
    const auto replies = sendAll(std::move(requests));
    ASSERT_EQ(replies.size(), 10u);
    EXPECT_EQ(replies.back().tag, "slow") << "the stalled request answered last";
    std::set<std::string> tags;
    for (const WebReply& reply : replies) {
        tags.insert(reply.tag);
        if (reply.tag.rfind("hello-", 0) == 0) {
            EXPECT_EQ(reply.bodyText(), "hello there");
        }
    }
    // One slow, eight hello and one missing request make ten tags. Ten distinct ones among ten
    // replies mean that none was swapped or delivered twice.
    EXPECT_EQ(tags.size(), 10u);
    EXPECT_EQ(server.helloHits.load(), 8);
}

TEST_F(WebClientTest, OnlyTheGivenAddressIsContacted) {
    TestServer server;
    TestServer proxy;
    // A proxy named by the environment is ignored, and a redirect is reported, not followed.
    ::setenv("http_proxy", proxy.url("").c_str(), 1);
    ::setenv("ALL_PROXY", proxy.url("").c_str(), 1);
    // The variables are set only around the transfer so that later tests do not inherit them.
    const auto replies = sendAll({get(server.url("/redirect"))});
    ::unsetenv("http_proxy");
    ::unsetenv("ALL_PROXY");
    ASSERT_EQ(replies.size(), 1u);
    // The redirect itself is the answer: status 302, counted as a failure, and the target /hello
    // is never asked.
    EXPECT_EQ(replies[0].statusCode, 302);
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(server.helloHits.load(), 0);
    // Both counters are summed because a request sent through the proxy could land on either
    // handler.
    EXPECT_EQ(proxy.otherHits.load() + proxy.helloHits.load(), 0);
}

TEST_F(WebClientTest, UrlsThatAreNotHttpAreRefusedWithoutContact) {
    // Refused requests still answer through onReply in a frame, so callers need no separate path
    // for them.
    const auto replies = sendAll({get("", "empty"), get("file:///etc/hostname", "file"), get("ftp://127.0.0.1/", "ftp")});
    ASSERT_EQ(replies.size(), 3u);
    for (const WebReply& reply : replies) {
        EXPECT_FALSE(reply.succeeded) << reply.tag;
        EXPECT_EQ(reply.statusCode, 0);
        EXPECT_TRUE(reply.body.empty()) << reply.tag;
    }
}

TEST_F(WebClientTest, TimeoutsAreWholeSecondsOfAtLeastOne) {
    client().setConnectTimeoutSeconds(3);
    client().setReadTimeoutSeconds(7);
    EXPECT_EQ(client().connectTimeoutSeconds(), 3);
    EXPECT_EQ(client().readTimeoutSeconds(), 7);
    // Zero and negative values are raised to the minimum rather than ignored: the earlier 3 and 7
    // do not survive.
    client().setConnectTimeoutSeconds(0);
    client().setReadTimeoutSeconds(-4);
    EXPECT_EQ(client().connectTimeoutSeconds(), WebClient::kMinimumTimeoutSeconds);
    EXPECT_EQ(client().readTimeoutSeconds(), WebClient::kMinimumTimeoutSeconds);
}

}  // namespace
}  // namespace brisk
