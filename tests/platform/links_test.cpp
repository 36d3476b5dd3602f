#include "platform/links.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fresh_folder.hpp"
#include "engine/log.hpp"

namespace ludo::platform {
namespace {

namespace fs = std::filesystem;

// A stand-in browser that appends its one argument to a file, so what reached it can be read back.
class LinksTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::FreshFolder("links");
        ASSERT_FALSE(dir.empty());
        browser = dir / "browser";
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (dir / "opened").string() << "\"\n";
        fs::permissions(browser, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Opened() const {
        std::ifstream in(dir / "opened");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir, browser;
};

TEST_F(LinksTest, RefusesAnythingButWebLinks) {
    engine::LogCapture log;
    SystemLinks links(browser.string());
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "mailto:a@b.c",
                             "/usr/bin/xterm", "HTTPS//example.com", "https://example.com/a b", "",
                             "--help", "https://example.com/\nrm"};
    for (const char* url : refused) {
        EXPECT_FALSE(links.Open(url)) << url;
        // The link is shown with its control bytes escaped, so that it cannot forge a log line.
        EXPECT_EQ(log.Count("Refused to open a link that is not http or https: " + engine::Printable(url)), 1) << url;
    }
    links.WaitForChildren();
    EXPECT_EQ(Opened(), "");
}

TEST_F(LinksTest, WebLinksReachTheBrowserWordForWord) {
    SystemLinks links(browser.string());
    // No shell sits between the game and the browser: the quote, semicolon and $(...) stay text.
    const std::string tricky = "https://example.com/?q=';touch${IFS}" + (dir / "pwned").string() + ";'$(id)";
    // One at a time, so that the browsers' lines come in order.
    for (const std::string& url : {std::string("https://example.com/privacy"), std::string("http://example.com/store"), tricky}) {
        EXPECT_TRUE(links.Open(url));
        links.WaitForChildren();
    }
    EXPECT_EQ(Opened(), "https://example.com/privacy\nhttp://example.com/store\n" + tricky + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(LinksTest, MissingBrowserIsLoggedNotFatal) {
    engine::LogCapture log;
    SystemLinks links((dir / "no-such-browser").string());
    EXPECT_FALSE(links.Open("https://example.com/"));
    EXPECT_TRUE(log.Contains("Cannot open https://example.com/ with"));
}

}  // namespace
}  // namespace ludo::platform
