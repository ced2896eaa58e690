// Signing, keys, the JSON helpers, and how every kind of answer of the service is read.
#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "bridge_for_tests.h"
#include "netlo/tz_md5.h"
#include "tessel/json_read.h"
#include "test_web_service.h"
#include "update/net_base.h"
#include "update/service_settings.h"

namespace {

using netlo_test::Route;
using update_test::encryptForService;

// Expected tail of every signing text in these tests, placed after the final "&&"; it has to match
// what NetBase appends, or the texts and signatures below differ.
constexpr const char* kSalt = "vorel.kq@19991231";

// A failed parse is reported with the offending text, but a null value is still returned, so later
// checks fail on their own instead of stopping the test.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    EXPECT_TRUE(bg::readJson(text, &v)) << text;
    return v;
}

// For example, depth 3 gives "[[[]]]"; the tests use depth 5000, which the reader refuses, as the
// signing and answer cases below show.
std::string nestedArrays(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// Head and tail wrap a string pad inside "result"; the head is 34 bytes and the tail 3, which
// closes the string and both objects.
const std::string kPaddedHead = R"({"errcode": 0, "result": {"pad": ")";
const std::string kPaddedTail = "\"}}";

// The pad that makes the answer below `answerSize` bytes long.
std::string padFor(std::size_t answerSize)
{
    // answerSize must be at least head plus tail (37 bytes), since the subtraction is unsigned;
    // for example, answerSize 100 gives 63 'x' characters.
    return std::string(answerSize - kPaddedHead.size() - kPaddedTail.size(), 'x');
}

std::string answerOfSize(std::size_t size)
{
    return kPaddedHead + padFor(size) + kPaddedTail;
}

// signJson adds req_time, platform, platform_type, app_version and sign to the given members
// before the text is built.
TEST(NetBaseSigning, SignsTheSortedMembersFollowedByTheSalt)
{
    NetBase net(RequestContext::fromBridge());
    // The time is taken before the call so that a req_time in milliseconds, which is about a
    // thousand times larger, falls far outside the 60-second window.
    const auto before = std::chrono::system_clock::now();
    const Json::Value sent = parse(net.signJson(R"({"b": "x", "a": 1})"));

    const int64_t reqTime = sent["req_time"].asInt64();
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            before.time_since_epoch()).count();
    EXPECT_LE(std::abs(reqTime - now), 60) << "req_time must be whole seconds";
    EXPECT_EQ(sent["platform"].asInt(), 1);
    EXPECT_EQ(sent["platform_type"].asInt(), 1);
    EXPECT_EQ(sent["app_version"].asString(), update_test::kOwnVersion);

    // Each name=value pair is followed by "&", sorted by name, then one more "&" and the salt;
    // that is why "req_time=N" ends in "&&".
    const std::string text = "a=1&app_version=1.0.1&b=x&platform=1&platform_type=1&req_time=" +
                             std::to_string(reqTime) + "&&" + kSalt;
    // sign is removed first because signingText would otherwise include the sign member in its own
    // text.
    Json::Value withoutSign = sent;
    withoutSign.removeMember("sign");
    EXPECT_EQ(NetBase::signingText(withoutSign), text);
    // sign is the MD5 of the signing text, written as 32 hex characters.
    EXPECT_EQ(sent["sign"].asString(), tz_crypt::MD5::md5Data(text));
    EXPECT_EQ(sent["sign"].asString().size(), 32u);
}

// Top-level booleans become 1 and 0, null and objects become empty, and 1e20 is written as 1e+20;
// inside an array, only numbers and strings keep text, so true, null and [1] each leave an empty
// slot ("1,s,2.5,,,"). Names sort by bytes, so "" and "Z" come before lower case.
TEST(NetBaseSigning, WritesEveryKindOfValueInByteOrderOfTheNames)
{
    const Json::Value object = parse(R"({
        "s": "t", "i": -3, "u": 18446744073709551615, "d": 2.5, "e": 1e20,
        "yes": true, "no": false, "n": null, "o": {"x": 1},
        "arr": [1, "s", 2.5, true, null, [1]], "Z": "upper case sorts first", "": "empty"
    })");
    EXPECT_EQ(NetBase::signingText(object),
              std::string("=empty&Z=upper case sorts first&arr=1,s,2.5,,,&d=2.5&e=1e+20&i=-3&"
                          "n=&no=0&o=&s=t&u=18446744073709551615&yes=1&&") + kSalt);
    // With no members, only the closing "&" precedes the salt.
    EXPECT_EQ(NetBase::signingText(Json::Value(Json::objectValue)), std::string("&") + kSalt);
}

TEST(NetBaseSigning, RefusesTextThatIsNoJsonObject)
{
    NetBase net(RequestContext::fromBridge());
    // Empty text, non-objects, trailing text after an object and nesting 5000 deep all give an
    // empty string instead of a signed body.
    for (const std::string& text : {std::string(), std::string("not json"), std::string("[1, 2]"), std::string("3"),
                                    std::string("\"text\""), std::string("{\"a\": 1} trailing"),
                                    "{\"a\": " + nestedArrays(5000) + "}"})
        EXPECT_EQ(net.signJson(text), "") << text;
}

// Only version 100 yields a key, and which key depends on the host: the production account host
// gets one and a local address gets the testing key; every other version gets "".
TEST(NetBaseKeys, KeyVersion100AloneHasKeysChosenByTheService)
{
    const std::string production = std::string("https://") + updatecheck::kProductionAccountHost + "/api";
    EXPECT_EQ(NetBase::keyForVersion(100, production), "vorel.kq_!@#$_19");
    EXPECT_EQ(NetBase::keyForVersion(100, "http://127.0.0.1:8080/api"), update_test::kTestingKey);
    EXPECT_EQ(NetBase::keyForVersion(7, production), "");
    EXPECT_EQ(NetBase::keyForVersion(101, "http://127.0.0.1/"), "");
}

TEST(NetBaseJson, HelpersReadOnlyTheirKindAndNeverChangeTheObject)
{
    // Reals written as 1.0, 1e0 or 5e9, the string "1", and 5000000000 (beyond 32 bits) all count
    // as not being an int for jsonInt.
    Json::Value v = parse(R"({"i": 3, "s": "t", "d": 2.5, "n": null, "big": 5000000000,
                              "real": 1.0, "text": "1", "exp": 1e0, "bigreal": 5e9})");
    // The copy proves the helpers never add members, for example a null entry for "missing".
    const Json::Value original = v;
    EXPECT_EQ(NetBase::jsonInt(v, "i"), 3);
    EXPECT_EQ(NetBase::jsonInt(v, "s"), -1);
    EXPECT_EQ(NetBase::jsonInt(v, "d"), -1);
    for (const char* notInteger : {"real", "text", "exp"})
        EXPECT_EQ(NetBase::jsonInt(v, notInteger), -1) << notInteger;
    EXPECT_EQ(NetBase::jsonInt64(v, "bigreal"), -1);
    EXPECT_EQ(NetBase::jsonInt(v, "big"), -1);
    EXPECT_EQ(NetBase::jsonInt(v, "missing"), -1);
    EXPECT_EQ(NetBase::jsonInt64(v, "big"), 5000000000LL);
    EXPECT_EQ(NetBase::jsonInt64(v, "s"), -1);
    EXPECT_EQ(NetBase::jsonString(v, "s"), "t");
    EXPECT_EQ(NetBase::jsonString(v, "i"), "");
    EXPECT_EQ(NetBase::jsonValue(v, "i").asInt(), 3);
    EXPECT_TRUE(NetBase::jsonValue(v, "n").isNull());
    EXPECT_TRUE(NetBase::jsonValue(v, "missing").isNull());
    EXPECT_EQ(v, original);

    // On an array, every helper returns its fallback (-1, "" or null) instead of looking up a
    // member.
    Json::Value array = parse("[1, 2]");
    EXPECT_EQ(NetBase::jsonInt(array, "i"), -1);
    EXPECT_EQ(NetBase::jsonString(array, "s"), "");
    EXPECT_TRUE(NetBase::jsonValue(array, "x").isNull());
}

// Every way an answer can come back, against one service.
TEST(NetBaseAnswers, EachAnswerGivesItsResultOrErrorCode)
{
    netlo_test::TestWebService service;
    const std::string plainResult = R"({"current_version": "1.0.2"})";
    // The route answers a plain object result; the expected response is its compact rewrite,
    // without the space.
    service.setRoute("plain", Route{200, R"({"errcode": 0, "result": )" + plainResult + "}"});
    service.setRoute("noresult", Route{200, R"({"errcode": 0})"});
    // When errcode is missing, the answer is read as success, and a null result gives an empty
    // response.
    service.setRoute("nullresult", Route{200, R"({"result": null})"});
    // An encrypted result is returned as the decrypted text verbatim, spaces included, and is not
    // rewritten.
    service.setRoute("encrypted", Route{200, R"({"errcode": 0, "encrypt": 1, "version": 100, "result": ")" +
                                                 encryptForService(plainResult) + "\"}"});
    // Without a version field the result is still decrypted, and the plain text need not be JSON
    // ("secret").
    service.setRoute("encrypted-noversion", Route{200, R"({"encrypt": 1, "result": ")" +
                                                           encryptForService("secret") + "\"}"});
    // Version 7 has no key (see keyForVersion), so decryption cannot happen and the answer counts
    // as a parse error, -10.
    service.setRoute("version7", Route{200, R"({"encrypt": 1, "version": 7, "result": ")" +
                                                encryptForService(plainResult) + "\"}"});
    // The result is base64 text that does not decrypt, which gives -10.
    service.setRoute("badcipher", Route{200, R"({"encrypt": 1, "version": 100, "result": "bm90IGNpcGhlcg=="})"});
    service.setRoute("notjson", Route{200, "<html>busy</html>", "text/html"});
    service.setRoute("array", Route{200, "[1, 2]"});
    service.setRoute("svcerr", Route{200, R"({"errcode": 4001})"});
    service.setRoute("svcerr-text", Route{200, R"({"errcode": 4002, "errmsg": "签名错误"})"});
    // An empty errmsg is treated like a missing one, so the fixed fallback text is reported.
    service.setRoute("svcerr-emptytext", Route{200, R"({"errcode": 4003, "errmsg": ""})"});
    // HTTP failures report the negated status as errcode, for example 503 gives -503 and an
    // unknown route gives -404.
    service.setRoute("servererror", Route{503, "down"});
    service.setRoute("nested", Route{200, nestedArrays(5000)});
    // Deep nesting inside a plain result fails, but the same text encrypted succeeds, because the
    // decrypted text is handed back without being parsed.
    service.setRoute("nested-result", Route{200, R"({"errcode": 0, "result": )" + nestedArrays(5000) + "}"});
    service.setRoute("nested-encrypted", Route{200, R"({"encrypt": 1, "result": ")" +
                                                       encryptForService(nestedArrays(5000)) + "\"}"});
    // errcode must be an integer: 1.0 and "40001" both give -10. An encrypt of 1.0 is not taken as
    // the flag, so the object result is returned unencrypted.
    service.setRoute("errcode-real", Route{200, R"({"errcode": 1.0, "result": {"a": 1}})"});
    service.setRoute("errcode-text", Route{200, R"({"errcode": "40001", "result": {"a": 1}})"});
    service.setRoute("encrypt-real", Route{200, R"({"encrypt": 1.0, "result": {"a": 1}})"});
    // kMaxAnswerBytes itself is accepted; one byte more, or 8 MiB (8u << 20 = 8388608), fails with
    // -1 and the overCap text.
    service.setRoute("at-cap", Route{200, answerOfSize(NetBase::kMaxAnswerBytes)});
    service.setRoute("over-cap", Route{200, answerOfSize(NetBase::kMaxAnswerBytes + 1)});
    service.setRoute("8mib", Route{200, answerOfSize(8u << 20)});
    ASSERT_TRUE(service.start()) << service.error();
    const std::string overCap = "answer larger than " + std::to_string(NetBase::kMaxAnswerBytes) + " bytes";
    // The silent listener takes connections and never answers, so its case ends only through the
    // transfer timeouts.
    netlo_test::SilentListener silent;

    const struct {
        std::string host;
        bool ok;
        int32_t errcode;
        std::string errmsg;    // exact; "*" = any non-empty text
        std::string response;  // on success
    } cases[] = {
        {service.baseUrl() + "/plain", true, 0, "", R"({"current_version":"1.0.2"})"},
        {service.baseUrl() + "/noresult", true, 0, "", ""},
        {service.baseUrl() + "/nullresult", true, 0, "", ""},
        {service.baseUrl() + "/encrypted", true, 0, "", plainResult},
        {service.baseUrl() + "/encrypted-noversion", true, 0, "", "secret"},
        {service.baseUrl() + "/version7", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/badcipher", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/notjson", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/array", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/svcerr", false, 4001, "unknow error !", ""},
        {service.baseUrl() + "/svcerr-text", false, 4002, "签名错误", ""},
        {service.baseUrl() + "/svcerr-emptytext", false, 4003, "unknow error !", ""},
        {service.baseUrl() + "/no-such-route", false, -404, "HTTP 404", ""},
        {service.baseUrl() + "/servererror", false, -503, "HTTP 503", ""},
        {service.baseUrl() + "/nested", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/nested-result", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/nested-encrypted", true, 0, "", nestedArrays(5000)},
        {service.baseUrl() + "/errcode-real", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/errcode-text", false, -10, "json解析错误", ""},
        {service.baseUrl() + "/encrypt-real", true, 0, "", R"({"a":1})"},
        {service.baseUrl() + "/at-cap", true, 0, "", R"({"pad":")" + padFor(NetBase::kMaxAnswerBytes) + "\"}"},
        {service.baseUrl() + "/over-cap", false, -1, overCap, ""},
        {service.baseUrl() + "/8mib", false, -1, overCap, ""},
        {netlo_test::unusedLocalAddress(), false, -1, "*", ""},
        {silent.baseUrl(), false, -1, "*", ""},
    };
    for (const auto& c : cases) {
        // A fresh NetBase per case keeps errcode and errmsg from carrying over between cases.
        NetBase net(RequestContext::fromBridge());
        net.setTransferTimeouts(2000, 1500);
        // Starting from "stale" proves that every failure, and every empty result, clears the
        // response.
        std::string response = "stale";
        EXPECT_EQ(net.do_post("/product/checkAppVersion", "{}", response, c.host, true, ""), c.ok)
            << c.host;
        EXPECT_EQ(net.errcode, c.errcode) << c.host;
        if (c.errmsg == "*")
            EXPECT_FALSE(net.errmsg.empty()) << c.host;
        else
            EXPECT_EQ(net.errmsg, c.errmsg) << c.host;
        EXPECT_EQ(response, c.response) << c.host;
    }
}

TEST(NetBaseAnswers, ATokenIsSentAsBearerAuthorization)
{
    netlo_test::TestWebService service;
    ASSERT_TRUE(service.start()) << service.error();
    NetBase net(RequestContext::fromBridge());
    std::string response;
    // With false the body reaches the service exactly as given, unsigned, as the echo's body check
    // shows; the last argument becomes the Bearer token.
    ASSERT_TRUE(net.do_post("/x", "{\"q\": 1}", response, service.baseUrl() + "/echo", false, "abc"))
        << net.errmsg;
    const Json::Value echo = parse(response);
    EXPECT_EQ(echo["headers"]["authorization"].asString(), "Bearer abc");
    EXPECT_EQ(echo["headers"]["content-type"].asString(), "application/json");
    EXPECT_EQ(echo["body"].asString(), "{\"q\": 1}");
}

}  // namespace
