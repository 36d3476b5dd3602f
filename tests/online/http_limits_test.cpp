// What a hostile or broken server can make a request cost: the answer's head is bounded in bytes
// and lines, a whole request has a deadline, the push stream is only ever a real event stream
// and backs off, and links from the database are fetched over https (or http to this machine).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "http_clients_fixture.hpp"

#include "engine/log.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/http.hpp"
#include "online/clients/url.hpp"
#include "online/clients/worker.hpp"

namespace ludo::test {
namespace {

using Clock = std::chrono::steady_clock;

// A loopback server that answers every connection with `answer`, written `piece` bytes at a time
// with `pause` seconds between the pieces (the whole at once when `piece` is 0), for at most
// `longest` seconds; then it keeps the connection open until the client closes it or `longest`
// has passed.
class RawServer {
public:
    RawServer(std::string answer, std::size_t piece = 0, double pause = 0, double longest = 4)
        : answer_(std::move(answer)), piece_(piece), pause_(pause), longest_(longest) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void Serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The request's head, then the answer.
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 2000) <= 0) break;
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            const auto end = Clock::now() + std::chrono::duration<double>(longest_);
            const std::size_t step = piece_ ? piece_ : answer_.size();
            for (std::size_t at = 0; at < answer_.size() && !stopping_ && Clock::now() < end; at += step) {
                if (send(c, answer_.data() + at, std::min(step, answer_.size() - at), MSG_NOSIGNAL) < 0) break;
                if (pause_ > 0) std::this_thread::sleep_for(std::chrono::duration<double>(pause_));
            }
            while (!stopping_ && Clock::now() < end) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 50) > 0 && recv(c, buf, sizeof buf, 0) <= 0) break;
            }
            close(c);
        }
    }

    std::string answer_;
    std::size_t piece_;
    double pause_, longest_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

std::string Head(int lines, std::size_t lineBytes) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    for (int i = 0; i < lines; ++i) {
        std::string line = "X-Pad-" + std::to_string(i) + ": ";
        line += std::string(lineBytes > line.size() + 2 ? lineBytes - line.size() - 2 : 1, 'p');
        head += line + "\r\n";
    }
    return head;
}

// The head ended, with a short body.
std::string Answer(const std::string& head) { return head + "Content-Length: 8\r\nConnection: close\r\n\r\n{\"ok\":1}"; }

struct HeadCase {
    const char* what;
    std::string answer;
    std::size_t piece;  // bytes per write; 0: all at once
    double pause;       // seconds between writes
    const char* error;  // what the failure says; empty: the answer is read
};
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.what; }

class AnswerHeadTest : public HttpClientsTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(AnswerHeadTest, IsReadWithinItsLimitsOrRefusedSayingWhichLimit) {
    const HeadCase& c = GetParam();
    RawServer raw(c.answer, c.piece, c.pause);
    settings.readTimeoutSeconds = 1;
    settings.requestDeadlineSeconds = 1.5;
    std::string why;
    clients::Worker worker;
    const clients::HttpRequest request = clients::MakeRequest(settings, "GET", *clients::Url::Parse(raw.Url("/config"), &why));
    const auto start = Clock::now();
    const clients::HttpAnswer a = clients::Perform(request, worker);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (*c.error == '\0') {
        EXPECT_TRUE(a.Ok()) << a.Describe();
        EXPECT_EQ(a.body, "{\"ok\":1}");
    } else {
        EXPECT_FALSE(a.Ok());
        EXPECT_EQ(a.error, c.error);
    }
    EXPECT_LT(took, 3.0) << "the deadline bounds every request";
}

INSTANTIATE_TEST_SUITE_P(
    Heads, AnswerHeadTest,
    ::testing::Values(HeadCase{"an ordinary head", Answer(Head(20, 40)), 0, 0, ""},
                      HeadCase{"a head just within both limits", Answer(Head(97, 600)), 0, 0, ""},
                      HeadCase{"more header lines than the limit", Answer(Head(400, 20)), 0, 0,
                               "the server sent more than 100 header lines"},
                      HeadCase{"more head bytes than the limit", Answer(Head(90, 1000)), 0, 0,
                               "the server sent more than 64 KB of headers"},
                      HeadCase{"a head dripped a byte at a time", Answer(Head(50, 40)), 1, 0.05,
                               "no complete answer within 1.5 s"},
                      HeadCase{"a body dripped after the head", Head(2, 20) + "Content-Length: 400\r\n\r\n" + std::string(400, 'b'),
                               4, 0.05, "no complete answer within 1.5 s"},
                      HeadCase{"a silent server", "HTTP/1.1 200 OK\r\n", 0, 0, "the server sent nothing for 1 s"}),
    [](const auto& info) {
        std::string name;
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// ---- The push stream -------------------------------------------------------------------------

struct StreamCase {
    const char* what;
    int status;
    const char* contentType;
    const char* logged;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class FailedStreamTest : public HttpClientsTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(FailedStreamTest, GivesNoMessagesAndIsAskedAgainLessAndLessOften) {
    const StreamCase& c = GetParam();
    // A page whose lines look like events: none of them may become a message.
    server.On("/messages", {c.status, "data: {\"title\":\"from a failed page\"}\n\n", c.contentType});
    settings.messagesUrl = server.Url("/messages");
    settings.messagesFirstRetrySeconds = 0.1;
    settings.messagesLongestRetrySeconds = 0.4;
    engine::LogCapture log;
    auto m = clients::MakeHttpMessaging(settings, context);
    int messages = 0;
    m->SubscribeMessageReceived([&](const PushMessage&) { ++messages; });
    RunFor(1.6);
    m.reset();
    EXPECT_EQ(messages, 0);
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    // Pauses of 0.1, 0.2, 0.4, 0.4 ... s: six requests in 1.6 s, not one every 0.1 s.
    EXPECT_GE(server.Count("/messages"), 2);
    EXPECT_LE(server.Count("/messages"), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedStreamTest,
    ::testing::Values(StreamCase{"server error page", 500, "text/html", "the server answered HTTP 500 with text/html"},
                      StreamCase{"not found as a stream", 404, "text/event-stream", "the server answered HTTP 404"},
                      StreamCase{"a page, not a stream", 200, "text/html", "with text/html, not an event stream"}),
    [](const auto& info) { return "status_" + std::to_string(info.param.status) + "_" + std::to_string(info.index); });

// ---- Links from the database ---------------------------------------------------------------

TEST(UrlTest, OnlyNumbersIn127OrTheLoopbackNamesAreThisMachine) {
    struct Case {
        const char* url;
        bool fetchable;
    } cases[] = {
        {"https://203.0.113.5/icon.png", true},     {"http://127.0.0.1:8080/icon.png", true},
        {"http://127.12.0.200/icon.png", true},     {"http://localhost/icon.png", true},
        {"http://[::1]:99/icon.png", true},         {"http://203.0.113.5/icon.png", false},
        {"http://0.0.0.0/icon.png", false},         {"http://127.example.com/icon.png", false},
        {"http://127.0.0.1.example/icon.png", false}, {"http://internal-host.invalid/icon.png", false},
        {"http://127.0.0.1234/icon.png", false},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto url = clients::Url::Parse(c.url, &why);
        ASSERT_TRUE(url.has_value()) << why;
        EXPECT_EQ(url->Fetchable(), c.fetchable) << c.url;
    }
}

class IconLinkTest : public HttpClientsTest {};

// 0.0.0.0 reaches this machine's server too (so the test stays on loopback), but it is no loopback
// address: a link naming it is refused before any connection, like any host of the network.
TEST_F(IconLinkTest, PlainHttpIsFetchedOnlyFromThisMachine) {
    engine::Image picture;
    picture.width = picture.height = 4;
    picture.rgba.assign(4 * 4 * 4, 0xff);
    server.On("/icon.png", {200, *platform::ImageCodec().EncodePng(picture), "image/png"});
    struct Case {
        std::string url;
        bool fetched;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(server.Port()) + "/icon.png", true},
        {"http://localhost:" + std::to_string(server.Port()) + "/icon.png", true},
        {"http://0.0.0.0:" + std::to_string(server.Port()) + "/icon.png", false},
    };
    auto images = clients::MakeHttpImages(settings, context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        engine::LogCapture log;
        const int before = server.Count("/icon.png");
        bool done = false, got = false;
        images->Download(c.url, [&](std::optional<engine::Image> i) {
            got = i.has_value();
            done = true;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }));
        EXPECT_EQ(got, c.fetched);
        EXPECT_EQ(server.Count("/icon.png") - before, c.fetched ? 1 : 0);
        EXPECT_EQ(log.Contains("only https links are fetched"), !c.fetched);
    }
}

}  // namespace
}  // namespace ludo::test
