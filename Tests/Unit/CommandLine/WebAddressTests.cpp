#include "CommandLine/WebAddress.h"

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

} // namespace
} // namespace glimto
