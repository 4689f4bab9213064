#include "Backends/Network/WebOrigin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/WebAddress.h"

namespace glimto {
namespace {

// Ours says what is an address at all, libcurl's whom it leads to.
TEST(WebOriginTests, BothGrammarsMeanTheSameHost)
{
    const std::vector<std::string> schemes = {"http://", "https://"};
    const std::vector<std::string> users = {"", "a@", "a:b@", "a@b@", "localhost@", "a:@", "@"};
    const std::vector<std::string> hosts = {"host", "HOST.example", "127.0.0.1", "[::1]", "[fe80::1%25eth0]",
        "localhost", "a.b.", "-x-", "host%41", "127.1", "0x7f.1", "2130706433", "xn--a", "a_b"};
    const std::vector<std::string> ports = {"", ":", ":80", ":0", ":65535", ":00080"};
    const std::vector<std::string> rests
        = {"", "/", "/x@y:1", "?x", "#x", "/a?b#c", "?@evil.example/", "#@evil.example"};
    int agreed = 0;
    for (const auto& scheme : schemes)
        for (const auto& user : users)
            for (const auto& host : hosts)
                for (const auto& port : ports)
                    for (const auto& rest : rests) {
                        const std::string address = scheme + user + host + port + rest;
                        const auto origin = WebOrigin::of(address);
                        if (!isWebAddress(address) || !origin)
                            continue; // refused by the one or the other: nothing is sent
                        EXPECT_EQ(origin->scheme + "://", scheme) << address;
                        // libcurl normalizes numbers and escapes, and keeps the zone elsewhere.
                        if (host.find_first_of("%0123456789") == std::string::npos) {
                            EXPECT_EQ(origin->host, hostOfWebAddress(address)) << address;
                        }
                        ++agreed;
                    }
    EXPECT_GT(agreed, 1000);
}

TEST(WebOriginTests, IsSchemeHostAndPort)
{
    EXPECT_EQ(WebOrigin::of("http://Host.Example/a?b"), (WebOrigin{"http", "host.example", "80"}));
    EXPECT_EQ(WebOrigin::of("https://user:pass@host:8443/"), (WebOrigin{"https", "host", "8443"}));
    EXPECT_EQ(WebOrigin::of("http://host"), WebOrigin::of("http://HOST:80/x"));
    EXPECT_NE(WebOrigin::of("http://host"), WebOrigin::of("https://host"));
    EXPECT_NE(WebOrigin::of("http://host"), WebOrigin::of("http://host:81"));
    EXPECT_NE(WebOrigin::of("http://host"), WebOrigin::of("http://host.other"));
}

TEST(WebOriginTests, IsNoneOfOtherAddresses)
{
    for (const char* url : {"", "host", "file:///etc/passwd", "ftp://host/", "http://", "http:// host/"})
        EXPECT_EQ(WebOrigin::of(url), std::nullopt) << url;
}

TEST(WebOriginTests, IsShownWithoutAnythingSecret)
{
    EXPECT_EQ(WebOrigin::of("https://user:pass@host:443/a?key=1")->text(), "https://host");
    EXPECT_EQ(WebOrigin::of("http://localhost:3000/a")->text(), "http://localhost:3000");
}

} // namespace
} // namespace glimto
