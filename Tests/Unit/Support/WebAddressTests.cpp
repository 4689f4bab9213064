#include "Support/WebAddress.h"

#include <gtest/gtest.h>

namespace glimto {
namespace {

TEST(WebAddressTests, TakesHostsPortsPathsAndQueries)
{
    for (const char* text : {"http://host", "https://host.example.com:8443/base/path?x=1#y",
             "http://localhost:3000", "http://127.0.0.1:1/", "http://[::1]:3000/", "http://user:pass@host/",
             "http://host:/", "http://h/%20"})
        EXPECT_TRUE(isWebAddress(text)) << text;
}

TEST(WebAddressTests, TakesOnlyWebSchemesInLowerCase)
{
    for (const char* text :
        {"HTTP://host", "Https://host", "ftp://host", "file:///x", "httpx://host", " http://host"})
        EXPECT_FALSE(isWebAddress(text)) << text;
}

TEST(WebAddressTests, NeedsAHost)
{
    for (const char* text :
        {"", "http:", "http:/host", "http://", "http:///path", "http://?x", "http://:80", "http://user@"})
        EXPECT_FALSE(isWebAddress(text)) << text;
}

TEST(WebAddressTests, RefusesWhatNoURLHolds)
{
    for (const char* text : {"http://ho st", "http://host/a b", "http://host/\n", "http://host/%2",
             "http://host/%zz", "http://host:port", "http://host:99999", "http://host:+1", "http://[::1",
             "http://[]", "http://[::1]x", "http://ho[st", "http://host/\"", "http://h\xC3\xB6st"})
        EXPECT_FALSE(isWebAddress(text)) << text;
}

TEST(WebAddressTests, PathSegmentsAreEncodedAndAdded)
{
    EXPECT_EQ(
        appendingPathSegments("http://host:3000", {"api", "recordings"}), "http://host:3000/api/recordings");
    EXPECT_EQ(appendingPathSegments("http://host/base//", {"a b/c", "\xC3\xB6"}),
        "http://host/base/a%20b%2Fc/%C3%B6");
    EXPECT_EQ(appendingPathSegments("http://host/base?x=1#y", {"id"}), "http://host/base/id?x=1#y");
}

TEST(WebAddressTests, DotsAreNoStepsInThePath)
{
    EXPECT_EQ(appendingPathSegments("http://host", {"..", ".", "a..b"}), "http://host/%2E%2E/%2E/a..b");
}

TEST(WebAddressTests, ThePathIsTakenOutDecoded)
{
    EXPECT_EQ(pathOfWebAddress("http://user@host:1/api/a%20b%2Fc?x=%41#y"), "/api/a b/c");
    EXPECT_EQ(pathOfWebAddress("http://host?x=/1"), "");
    EXPECT_EQ(pathOfWebAddress("http://host/100%"), "/100%");
    EXPECT_EQ(pathOfWebAddress("host/path"), "");
}

TEST(WebAddressTests, TellsTheHost)
{
    EXPECT_EQ(hostOfWebAddress("http://Host"), "host");
    EXPECT_EQ(hostOfWebAddress("https://user:p@ss@host:80/x@y:1"), "host");
    EXPECT_EQ(hostOfWebAddress("http://[::1]:80/"), "[::1]");
    EXPECT_EQ(hostOfWebAddress("http://host?x"), "host");
    EXPECT_EQ(hostOfWebAddress("host"), "");
}

TEST(WebAddressTests, KnowsThisMachine)
{
    for (const char* host : {"localhost", "api.localhost", "127.0.0.1", "127.8.9.10", "[::1]"})
        EXPECT_TRUE(isThisMachine(host)) << host;
    for (const char* host :
        {"", "localhost.evil.example", "127.evil.example", "127.0.0.1.evil.example", "10.0.0.1"})
        EXPECT_FALSE(isThisMachine(host)) << host;
}

} // namespace
} // namespace glimto
