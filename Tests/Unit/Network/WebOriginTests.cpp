#include "Backends/Network/WebOrigin.h"

#include <gtest/gtest.h>

namespace glimto {
namespace {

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
