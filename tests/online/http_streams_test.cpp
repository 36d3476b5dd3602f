// Push messages from a server-sent-events stream, pictures and ad creatives over http.
#include "http_clients_fixture.hpp"

#include <atomic>
#include <thread>

#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "online/clients/ad_display.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/messages.hpp"
#include "platform/image_codec.hpp"

namespace ludo::test {
namespace {

// Runs the push message, picture and ad clients against a local HTTP server, and feeds the
// event-stream and push message parsers directly without one. A server test registers the server's
// answer and sets any settings the client needs, then makes the client and waits in RunUntil until
// callbacks have filled local variables. The stream fixture is the base of the picture and ad
// fixtures, which share its server, settings and context. Log captures check the reasons given for
// refused input, since a failed download hands its callback no more than an empty optional.
class HttpStreamsTest : public HttpClientsTest {
protected:
    // The stream: `events` sent at once, then held open until the server stops.
    void Stream(const std::string& path, std::string events) {
        // The text is captured by value at both levels: the handler runs after Stream has
        // returned, and the content provider runs after the handler has returned.
        server.server().Get(path, [this, events](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/event-stream", [this, events](size_t offset, httplib::DataSink& sink) {
                // The offset counts the bytes already written, so it is 0 on the first call alone
                // and the events go out once.
                if (offset == 0) {
                    sink.write(events.data(), events.size());
                    return true;
                }
                // Returning true keeps the response open, and the pause stops this loop from
                // spinning. A line that starts with a colon is a comment in an event stream, so
                // the 13 bytes keep traffic flowing without adding an event.
                server.Sleep(0.05);
                sink.write(": still here\n", 13);
                return true;
            });
        });
    }
};

TEST_F(HttpStreamsTest, MessagesAndTheTokenArriveOnTheMainThreadInOrder) {
    // Three of these blocks are readable messages; the others are a token, a comment and broken
    // JSON. One message ends in CRLF line breaks, and the last is split over two data lines, which
    // the parser joins with a newline that JSON accepts between a key and its value.
    Stream("/messages",
           "data: {\"title\":\"Hi\",\"body\":\"There\",\"from\":\"/topics/all\",\"data\":{\"b\":\"2\",\"a\":\"1\"}}\n\n"
           "event: token\ndata: secret-token\n\n"
           ": a comment\n"
           "data: {\"data\":{\"k\":5}}\r\n\r\n"
           "data: {not json}\n\n"
           "data: {\"title\":\n"
           "data: \"Two lines\"}\n\n");
    settings.messagesUrl = server.Url("/messages");
    auto m = clients::MakeHttpMessaging(settings, context);
    const auto mainId = std::this_thread::get_id();
    std::vector<PushMessage> messages;
    std::vector<std::string> tokens;
    bool allOnMain = true;
    engine::LogCapture log;
    m->SubscribeMessageReceived([&](const PushMessage& msg) {
        allOnMain &= std::this_thread::get_id() == mainId;
        messages.push_back(msg);
    });
    m->SubscribeTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    // The third message is the last event of the stream, so once it is here the token and the
    // broken message have been passed too, and the checks on them need no wait of their own.
    ASSERT_TRUE(RunUntil([&] { return messages.size() == 3; }));
    EXPECT_TRUE(allOnMain);
    ASSERT_TRUE(messages[0].notification.has_value());
    EXPECT_EQ(messages[0].notification->title, "Hi");
    EXPECT_EQ(messages[0].notification->body, "There");
    EXPECT_EQ(messages[0].from, "/topics/all");
    // The stream has b before a, but the map sorts its keys, so the order sent does not matter.
    EXPECT_EQ(messages[0].data, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
    EXPECT_FALSE(messages[1].notification.has_value()) << "no title and no body: no notification";
    // The number 5 in the JSON arrives as the text "5", because the data map holds strings.
    EXPECT_EQ(messages[1].data.at("k"), "5");
    EXPECT_EQ(messages[2].notification->title, "Two lines");
    EXPECT_EQ(tokens, std::vector<std::string>{"secret-token"});
    EXPECT_TRUE(log.Contains("A push message was not read: not JSON"));
    EXPECT_FALSE(log.Contains("secret-token")) << "the token is never logged";
}

TEST_F(HttpStreamsTest, ADroppedStreamIsReopened) {
    // Unlike Stream, this answer has an end: one event, then the response is complete. A second
    // message can therefore come only from a second request.
    server.On("/messages", {200, "data: {\"title\":\"again\"}\n\n", "text/event-stream"});
    settings.messagesUrl = server.Url("/messages");
    auto m = clients::MakeHttpMessaging(settings, context);
    int received = 0;
    m->SubscribeMessageReceived([&](const PushMessage&) { ++received; });
    ASSERT_TRUE(RunUntil([&] { return received >= 2; }, 10));
    // At least two, not exactly two, as the client may have connected again before the count is
    // read.
    EXPECT_GE(server.Count("/messages"), 2);
}

TEST(SseParserTest, EventsSplitAcrossPiecesAndOverLargeOnesDropped) {
    std::vector<clients::SseEvent> events;
    // The limit of 16 is not on an event's raw text: "event: x" and "data: one" with their line
    // breaks take 19 bytes and still pass. The 40 letters go over it, and the event after them
    // must still be read.
    clients::SseParser p([&](const clients::SseEvent& e) { events.push_back(e); }, 16);
    const std::string stream = "event: x\ndata: one\n\ndata: " + std::string(40, 'y') + "\n\ndata: two\n\n";
    // One byte per call puts each line end and each blank line on a boundary between pieces, so
    // the parser has to keep its state from call to call.
    for (char c : stream) p.Feed(&c, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "x");
    EXPECT_EQ(events[0].data, "one");
    // The name "x" belonged to the first event alone; it must not carry over to a later event that
    // has none.
    EXPECT_EQ(events[1].event, "");
    EXPECT_EQ(events[1].data, "two");
}

// A message is all of its text: one with a NUL byte is refused, not read up to the NUL.
TEST(PushMessageTest, TextAfterANulByteIsNotIgnored) {
    std::string why;
    // The explicit length keeps the NUL in the string, where a plain literal would end at it: 13
    // bytes of valid JSON, the NUL, then 7 more make 21. The NUL's offset, counted from 0, is thus
    // 13.
    EXPECT_FALSE(clients::ParsePushMessage(std::string("{\"title\":\"a\"}\0{\"x\":1}", 21), &why).has_value());
    EXPECT_EQ(why, "not JSON: a NUL byte at byte 13");
}

class HttpImagesTest : public HttpStreamsTest {
protected:
    // Makes a picture of one flat colour with four bytes a pixel, so 96 x 64 takes 24576 bytes
    // before encoding. A failed encoding throws from value().
    std::string Png(int w, int h) {
        engine::Image img;
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<size_t>(w * h * 4), 0x80);
        return platform::ImageCodec().EncodePng(img).value();
    }
    // Turns the callback into a return value by waiting for it. The separate flag is needed
    // because an empty result is also a valid answer and could not be told from no answer yet.
    std::optional<engine::Image> Download(const std::string& url) {
        auto images = clients::MakeHttpImages(settings, context);
        bool done = false;
        std::optional<engine::Image> got;
        images->Download(url, [&](std::optional<engine::Image> i) {
            got = std::move(i);
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return got;
    }
};

TEST_F(HttpImagesTest, APictureIsFetchedAndDecoded) {
    server.On("/icon.png", {200, Png(96, 64), "image/png"});
    auto img = Download(server.Url("/icon.png"));
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 96);
    EXPECT_EQ(img->height, 64);
    EXPECT_EQ(img->rgba.size(), 96u * 64u * 4u);
}

// The codec as the game's, noting whether the main thread ever used it.
class WatchedCodec : public engine::IImageCodec {
public:
    std::optional<engine::Image> Decode(std::string_view bytes, const engine::ImageLimits& limits, std::string* why) const override {
        Note();
        return platform::ImageCodec().Decode(bytes, limits, why);
    }
    std::optional<std::string> EncodePng(const engine::Image& image) const override {
        Note();
        return platform::ImageCodec().EncodePng(image);
    }
    // Forwarded without a note, so a call to it on the main thread does not count as codec work.
    void ForgetThreadState() const override { platform::ImageCodec().ForgetThreadState(); }
    // Taken when the codec is constructed, so the object must be made on the thread that counts as
    // the main one.
    std::thread::id main = std::this_thread::get_id();
    // Mutable because the interface's methods are const, and atomic because the worker may count
    // while the test reads.
    mutable std::atomic<int> onMain{0}, elsewhere{0};

private:
    void Note() const { ++(std::this_thread::get_id() == main ? onMain : elsewhere); }
};

// An icon is decoded, scaled to the size asked and made a PNG on the worker: the main thread only
// gets the small file's bytes.
TEST_F(HttpImagesTest, AnIconIsScaledAndEncodedOffTheMainThread) {
    // The icon must fit in 96 x 96, keep its proportions and never grow: 800 x 200 is scaled by
    // 96/800 = 0.12 to 96 x 24, while 50 x 80 already fits and stays as it is.
    struct Case {
        int w, h;
        int wantW, wantH;
    } cases[] = {{700, 700, 96, 96}, {800, 200, 96, 24}, {50, 80, 50, 80}};
    WatchedCodec codec;
    // Set before the client is made from the context. The codec is declared before the client, so
    // it also outlives it.
    context.codec = &codec;
    auto images = clients::MakeHttpImages(settings, context);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::string path = "/icon" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        server.On(path, {200, Png(c.w, c.h), "image/png"});
        std::optional<std::string> png;
        bool done = false;
        images->DownloadIcon(server.Url(path), 96, 96, [&](std::optional<std::string> p) {
            png = std::move(p);
            done = true;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }));
        EXPECT_EQ(codec.onMain, 0);
        ASSERT_TRUE(png.has_value());
        // This check and Png use the platform codec directly, so the test's own work on the main
        // thread never reaches the counters.
        const auto icon = platform::ImageCodec().Decode(*png, engine::ImageLimits{}, nullptr);
        ASSERT_TRUE(icon.has_value());
        EXPECT_EQ(icon->width, c.wantW);
        EXPECT_EQ(icon->height, c.wantH);
    }
    // Without this, a client that ignored the context's codec would pass the check for zero uses
    // on the main thread.
    EXPECT_GT(codec.elsewhere, 0);
}

// Whatever goes wrong, the callback comes once, with nothing, and a log line says why.
TEST_F(HttpImagesTest, AnythingButAPictureWithinTheLimitsGivesNothing) {
    settings.maxImageBytes = 64 * 1024;
    // Each case should fail for its own reason. The 2000 x 4 picture has 32000 bytes of pixels,
    // under the 64 KiB limit, so its width is what refuses it; the 100 KiB body goes over the byte
    // limit.
    struct Case {
        const char* what;
        std::string path;
        Behaviour answer;
        const char* logged;
    } cases[] = {
        {"not found", "/missing.png", {404, ""}, "HTTP 404"},
        {"not a picture", "/text.png", {200, "hello", "text/plain"}, "not a PNG or JPEG"},
        {"too many pixels", "/wide.png", {200, Png(2000, 4), "image/png"}, "larger than 1024 x 1024"},
        {"too many bytes", "/big.png", {200, std::string(100 * 1024, 'x'), "image/png"}, "larger than"},
        {"broken PNG", "/broken.png", {200, Png(8, 8).substr(0, 40), "image/png"}, "a PNG cut short"},
        {"dropped", "/drop.png", {200, Png(8, 8), "image/png", 0, true}, "Picture not fetched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.On(c.path, c.answer);
        // A new capture for each case, so a line logged by an earlier one cannot satisfy this
        // check.
        engine::LogCapture log;
        EXPECT_FALSE(Download(server.Url(c.path)).has_value());
        EXPECT_TRUE(log.Contains(c.logged));
    }
    engine::LogCapture log;
    EXPECT_FALSE(Download("file:///etc/passwd").has_value());
    EXPECT_TRUE(log.Contains("only http and https"));
}

class HttpAdsTest : public HttpStreamsTest {
protected:
    // The context is given the addresses of the scene and the links recorder here, before a test
    // makes the ad client from it.
    HttpAdsTest() : scene(engine::Devices{}) {
        context.scene = &scene;
        context.links = &links;
    }
    engine::RecordingLinks links;
    engine::Scene scene;
};

TEST_F(HttpAdsTest, ACreativeIsAskedPerUnitWithTheRequestsParameters) {
    server.On("/ads/banner", {200, R"({"headline":"Play Sky Run","body":"Now free","link":"https://example.com/sky"})"});
    // Status 204 has no body: the server has no creative for this unit, which the client must
    // report as a failed load.
    server.On("/ads/interstitial", {204, ""});
    settings.adsUrl = server.Url("/ads");
    auto ads = clients::MakeHttpAds(settings, context);
    auto banner = ads->CreateBanner("unit/1", AdSize::Banner(), AdPosition::Bottom);
    auto inter = ads->CreateInterstitial("unit/2");
    int loaded = 0;
    std::vector<std::string> failures;
    banner->OnAdLoaded.Subscribe([&] { ++loaded; });
    inter->OnAdFailedToLoad.Subscribe([&](const std::string& m) { failures.push_back(m); });
    AdRequest request;
    request.AddExtra("max_ad_content_rating", "G");
    banner->LoadAd(request);
    inter->LoadAd(request);
    ASSERT_TRUE(RunUntil([&] { return loaded == 1 && failures.size() == 1; }));
    EXPECT_EQ(failures[0], "No fill for the unit unit/2");
    EXPECT_FALSE(inter->IsLoaded());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) EXPECT_NE(r.query.find("max_ad_content_rating=G"), std::string::npos) << r.query;
    // Both unit names start with "unit/", so this holds whichever of the two requests reached the
    // server first.
    EXPECT_NE(requests[0].query.find("unit=unit/"), std::string::npos) << requests[0].query;
}

}  // namespace
}  // namespace ludo::test
