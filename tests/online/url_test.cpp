// The clients' URLs: a host in brackets is an IPv6 address, and a bracket anywhere else makes no
// host, so that a URL read back from its origin names the same place.
#include "online/clients/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ludo::clients {
namespace {

TEST(Url, AHostIsANameOrAnAddressAndItsOriginReadsBackTheSame) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        int port;
    };
    const Case cases[] = {
        {"https://example.com:8443/p?q=1", "example.com", 8443},
        {"http://[::1]:99/x", "::1", 99},
        {"http://127.0.0.1/db", "127.0.0.1", 80},
        {"http://[[]", nullptr, 0},
        {"http://[example.com]/", nullptr, 0},
        {"http://a]b/", nullptr, 0},
        {"http://[]/", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto url = Url::Parse(c.text, &why);
        ASSERT_EQ(url.has_value(), c.host != nullptr) << why;
        if (!url) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        const auto again = Url::Parse(url->Origin(), &why);
        ASSERT_TRUE(again) << why;
        EXPECT_EQ(again->host, url->host);
        EXPECT_EQ(again->port, url->port);
    }
}

}  // namespace
}  // namespace ludo::clients
