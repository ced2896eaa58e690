// TZNet against a web service this test starts on 127.0.0.1.
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <json/json.h>

#include "netlo/tz_net.h"
#include "tessel/json_read.h"
#include "test_web_service.h"

namespace {

using netlo_test::Route;
using netlo_test::TestWebService;
using TZ_Client::TZNet;

// Elapsed wall time in seconds from the steady clock, for checking the duration bounds below.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// True once any mapping of this process's address space has a path containing "/libcurl", that is,
// once the library has been loaded.
bool curlIsMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/libcurl") != std::string::npos;
}

// Each case runs in a process of its own, so this one sees the library arrive.
TEST(TzNet, TheHttpLibraryIsLoadedByTheFirstPostNotWithNetlo)
{
    TestWebService service;
    ASSERT_TRUE(service.start()) << service.error();
    TZNet net(service.baseUrl() + "/echo");
    // Constructing a TZNet with an address alone must not have mapped the library yet.
    EXPECT_FALSE(curlIsMapped());
    std::string answer;
    ASSERT_EQ(net.post("/x", "{}", answer), 200) << net.errorText();
    EXPECT_TRUE(curlIsMapped());
}

TEST(TzNet, PostsBodyAndHeadersToTheBaseAddressFollowedByThePath)
{
    TestWebService service;
    ASSERT_TRUE(service.start()) << service.error();

    // A trailing slash on the base address must not double the path's own.
    TZNet net(service.baseUrl() + "/echo/api/");
    // The echo reports header names in lower case, so the checks below look them up that way.
    net.appendHeader("Content-Type", "application/json");
    net.appendHeader("Authorization", "Bearer t0k");
    // Holds a three-byte UTF-8 sequence, so the echoed body must match byte for byte.
    const std::string body = "{\"a\": \"\xe4\xb8\xad\", \"n\": 1}";
    std::string answer;
    ASSERT_EQ(net.post("/product/checkAppVersion", body, answer), 200) << net.errorText();
    EXPECT_EQ(net.errorText(), "");

    Json::Value answerObject;
    ASSERT_TRUE(bg::readJson(answer, &answerObject)) << answer;
    const Json::Value& echo = answerObject["result"];
    EXPECT_EQ(echo["method"].asString(), "POST");
    // "/echo/api/" plus "/product/checkAppVersion" must join with a single slash between "api" and
    // "product".
    EXPECT_EQ(echo["path"].asString(), "/echo/api/product/checkAppVersion");
    EXPECT_EQ(echo["body"].asString(), body);
    EXPECT_EQ(echo["headers"]["content-type"].asString(), "application/json");
    EXPECT_EQ(echo["headers"]["authorization"].asString(), "Bearer t0k");
}

TEST(TzNet, AnswersOtherThanOkGiveTheirStatusAndBody)
{
    TestWebService service;
    // Set before start, so the routes file the service starts with already holds it.
    service.setRoute("broken", Route{500, "{\"oops\": 1}"});
    ASSERT_TRUE(service.start()) << service.error();

    std::string answer;
    TZNet broken(service.baseUrl() + "/broken");
    // A status other than 200 is returned as is, its body still fills `answer`, and errorText
    // reads "HTTP <status>".
    EXPECT_EQ(broken.post("/x", "{}", answer), 500);
    EXPECT_EQ(answer, "{\"oops\": 1}");
    EXPECT_EQ(broken.errorText(), "HTTP 500");

    // No route is set for "nothing-here", so the service answers 404.
    TZNet missing(service.baseUrl() + "/nothing-here");
    EXPECT_EQ(missing.post("/x", "{}", answer), 404);
    EXPECT_EQ(missing.errorText(), "HTTP 404");
}

TEST(TzNet, NothingListeningFailsAtOnceWithTheTransferError)
{
    TZNet net(netlo_test::unusedLocalAddress());
    std::string answer = "stale";
    const auto start = std::chrono::steady_clock::now();
    // A refused connection gives 0 instead of a status and clears the stale answer to "".
    EXPECT_EQ(net.post("/x", "{}", answer), 0);
    // Five seconds is far above a refused connect, so the call may neither retry nor wait on a
    // timeout.
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_EQ(answer, "");
    EXPECT_NE(net.errorText().find("connect"), std::string::npos) << net.errorText();
}

TEST(TzNet, ASilentServerEndsAtTheTotalTimeout)
{
    netlo_test::SilentListener silent;
    TZNet net(silent.baseUrl());
    // With 800 the transfer must last at least 0.7 s, and "imeout" matches the error whether it
    // starts with "T" or "t".
    net.setTimeout(800);
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.post("/x", "{}", answer), 0);
    const double took = secondsSince(start);
    EXPECT_GE(took, 0.7);
    EXPECT_LT(took, 10.0);
    EXPECT_NE(net.errorText().find("imeout"), std::string::npos) << net.errorText();
}

// The flag raised from another thread while the transfer waits, or before it starts, ends it
// as cancelled, long before its limit.
TEST(TzNet, TheCancelFlagEndsAWaitingTransfer)
{
    // One listener serves both cases; its connections pile up unanswered in the backlog.
    netlo_test::SilentListener silent;
    const struct {
        const char* name;
        bool raisedBefore;
    } cases[] = {{"raised while waiting", false}, {"raised before", true}};
    for (const auto& c : cases) {
        std::atomic<bool> cancel{c.raisedBefore};
        TZNet net(silent.baseUrl());
        // A 60-second limit, so only the flag can end the transfer within the test.
        net.setTimeout(60000);
        net.setCancelFlag(&cancel);
        std::thread closer;
        if (!c.raisedBefore) {
            // The flag is raised only after the connection is seen, so the transfer is cancelled
            // while it waits, not before it connects.
            closer = std::thread([&cancel, &silent] {
                silent.waitForConnection(10000);
                cancel = true;
            });
        }
        std::string answer = "stale";
        EXPECT_EQ(net.post("/x", "{}", answer), 0) << c.name;
        // Joined before the iteration ends, because the thread holds a reference to `cancel`,
        // which goes out of scope.
        if (closer.joinable())
            closer.join();
        EXPECT_EQ(net.errorText(), "cancelled") << c.name;
        EXPECT_EQ(answer, "") << c.name;
    }
}

TEST(TzNet, AnAnswerAboveTheCapFailsTheTransfer)
{
    TestWebService service;
    service.setRoute("big", Route{200, std::string(5000, 'x')});
    ASSERT_TRUE(service.start()) << service.error();

    TZNet net(service.baseUrl() + "/big");
    // A 5000-byte body against a 4096 cap fails with 0 and an empty answer; the same body passes
    // once the cap is 5000, so a body exactly at the cap is allowed.
    net.setMaxAnswerSize(4096);
    std::string answer;
    // An empty path posts to the base address itself.
    EXPECT_EQ(net.post("", "{}", answer), 0);
    EXPECT_EQ(answer, "");
    EXPECT_NE(net.errorText().find("larger than 4096"), std::string::npos) << net.errorText();

    net.setMaxAnswerSize(5000);
    EXPECT_EQ(net.post("", "{}", answer), 200);
    EXPECT_EQ(answer.size(), 5000u);
}

TEST(TzNet, SpeaksOnlyHttpAndHttps)
{
    for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        TZNet net(address);
        std::string answer;
        EXPECT_EQ(net.post("", "{}", answer), 0) << address;
        EXPECT_EQ(answer, "") << address;
        EXPECT_FALSE(net.errorText().empty()) << address;
    }
}

// Certificate checks on by default; trust comes from a named CA file, and each switch
// turns off only its own check.
TEST(TzNet, HttpsIsVerifiedUnlessTheCertificateIsTrusted)
{
    TestWebService service(/*https=*/true);
    ASSERT_TRUE(service.start()) << service.error();
    const std::string byIp = service.baseUrl() + "/echo";
    // The certificate names 127.0.0.1 only.
    const std::string byName = "https://localhost:" + std::to_string(service.port()) + "/echo";

    const struct {
        const char* what;
        std::string address;
        std::string caFile;
        bool verifyPeer;
        bool verifyHost;
        int status;
    } cases[] = {
        {"defaults", byIp, "", true, true, 0},
        {"its CA file named", byIp, service.caFile(), true, true, 200},
        {"a CA file that does not exist", byIp, service.caFile() + ".gone", true, true, 0},
        {"trusted, but another host name", byName, service.caFile(), true, true, 0},
        {"trusted, host check off", byName, service.caFile(), true, false, 200},
        {"both checks off", byName, "", false, false, 200},
    };
    // A fresh TZNet for each row: the self-signed certificate fails by default or with a missing
    // CA file, passes when its own file is named, and the host mismatch of `byName` needs the host
    // check off.
    for (const auto& c : cases) {
        TZNet net(c.address);
        net.setCaFile(c.caFile);
        net.setVerifyPeer(c.verifyPeer);
        net.setVerifyHost(c.verifyHost);
        std::string answer;
        EXPECT_EQ(net.post("/x", "{}", answer), c.status) << c.what << ": " << net.errorText();
        // Each failing row must report an SSL error, so the failure comes from TLS, not from
        // connecting.
        if (c.status == 0) {
            EXPECT_NE(net.errorText().find("SSL"), std::string::npos)
                << c.what << ": " << net.errorText();
        }
    }
}

}  // namespace
