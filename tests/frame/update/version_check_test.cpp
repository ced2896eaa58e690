// The version check against a service started by the test: what it sends, what it stores.
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include <QSysInfo>

#include "bridge_for_tests.h"
#include "netlo/tz_md5.h"
#include "platform/machine.h"
#include "tessel/bridge.h"
#include "tessel/crypt.h"
#include "tessel/json_read.h"
#include "tessel/utils.h"
#include "test_web_service.h"
#include "update/net_base.h"
#include "update/service_settings.h"
#include "update/version_check.h"

namespace {

using netlo_test::Route;
using update_test::busInt;
using update_test::busText;

// The full answer served by several routes; expectFullAnswerStored checks all six of its fields on
// the bus, so a value changed here must be changed there too.
const std::string kFullAnswer = R"({"current_version": "1.0.2", "download_url": "https://example.org/get",
    "update_brief": "修复了问题", "update_time": "2024-05-01", "force_update": 1, "configs": "{}"})";

// A parse failure is recorded as a non-fatal expectation that carries the text, and the value is
// still returned so the test goes on.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    EXPECT_TRUE(bg::readJson(text, &v)) << text;
    return v;
}

// Each call builds a fresh VersionCheck from the bridge's request context, so it uses whatever
// address pointServiceAt or setAdminConfig stored just before; the answer's text is written into
// response.
bool checkNow(std::string& response)
{
    return VersionCheck(RequestContext::fromBridge()).check(response);
}

void expectFullAnswerStored()
{
    EXPECT_EQ(busText("app_current_version"), "1.0.2");
    EXPECT_EQ(busText("app_download_url"), "https://example.org/get");
    EXPECT_EQ(busText("app_update_brief"), "修复了问题");
    EXPECT_EQ(busText("app_update_time"), "2024-05-01");
    EXPECT_EQ(busInt("app_force_update"), 1);
    EXPECT_EQ(busText("app_configs"), "{}");
}

TEST(VersionCheck, StoresAPlainAnswerAndResetsFieldsALaterAnswerLacks)
{
    netlo_test::TestWebService service;
    service.setRoute("full", Route{200, R"({"errcode": 0, "result": )" + kFullAnswer + "}"});
    service.setRoute("partial", Route{200, R"({"errcode": 0, "result": {"current_version": "2.0", "force_update": "yes"}})"});
    service.setRoute("empty", Route{200, R"({"errcode": 0})"});
    ASSERT_TRUE(service.start()) << service.error();

    // The three routes run in order on the same bus: the full answer fills every field, the
    // partial one must clear the fields it lacks, and the empty one must clear even the version.
    update_test::pointServiceAt(service.baseUrl() + "/full");
    std::string response;
    ASSERT_TRUE(checkNow(response));
    expectFullAnswerStored();

    update_test::pointServiceAt(service.baseUrl() + "/partial");
    ASSERT_TRUE(checkNow(response));
    EXPECT_EQ(busText("app_current_version"), "2.0");
    EXPECT_EQ(busText("app_download_url"), "");
    EXPECT_EQ(busText("app_update_brief"), "");
    EXPECT_EQ(busText("app_update_time"), "");
    // "yes" is text rather than an integer literal, so the stored force flag falls back to -1, the
    // same as when the field is absent.
    EXPECT_EQ(busInt("app_force_update"), -1);
    EXPECT_EQ(busText("app_configs"), "");

    update_test::pointServiceAt(service.baseUrl() + "/empty");
    ASSERT_TRUE(checkNow(response));
    // An answer with errcode 0 and no "result" still passes the check; the response comes back
    // empty and the stored version is cleared.
    EXPECT_EQ(response, "");
    EXPECT_EQ(busText("app_current_version"), "");
}

// "force_update" counts only as an integer literal; a payload that is no object (an encrypted
// text that nests too deep, a bare text) fails the check and leaves the stored answer alone.
TEST(VersionCheck, IntegersAreIntegerLiteralsAndThePayloadIsAnObject)
{
    // Five thousand nested arrays, used both as a plain result and inside an encrypted one; the
    // cases expect either form to be refused as a parse error.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const struct {
        const char* route;
        std::string answer;
        bool ok;
        int force;  // stored after the check
    } cases[] = {
        {"one", R"({"errcode": 0, "result": {"current_version": "3.0", "force_update": 1}})", true, 1},
        {"real", R"({"errcode": 0, "result": {"current_version": "3.0", "force_update": 1.0}})", true, -1},
        {"one-again", R"({"errcode": 0, "result": {"current_version": "3.0", "force_update": 1}})", true, 1},
        {"text", R"({"errcode": 0, "result": {"current_version": "3.0", "force_update": "1"}})", true, -1},
        {"one-last", R"({"errcode": 0, "result": {"current_version": "3.0", "force_update": 1}})", true, 1},
        {"deep", R"({"errcode": 0, "encrypt": 1, "result": ")" + update_test::encryptForService(deep) + "\"}",
         false, 1},
        {"bare-text", R"({"errcode": 0, "result": "3.0"})", false, 1},
        {"deep-answer", "{\"errcode\": 0, \"result\": " + deep + "}", false, 1},
    };
    netlo_test::TestWebService service;
    for (const auto& c : cases)
        service.setRoute(c.route, Route{200, c.answer});
    ASSERT_TRUE(service.start()) << service.error();
    // Order matters: "one-again" and "one-last" show that an integer restores 1 after a reset to
    // -1, and the three failures come last so that their expected 1 proves a failed check keeps
    // the earlier value.
    for (const auto& c : cases) {
        update_test::pointServiceAt(service.baseUrl() + "/" + c.route);
        VersionCheck check(RequestContext::fromBridge());
        std::string response;
        EXPECT_EQ(check.check(response), c.ok) << c.route;
        // Only the failing cases look at errcode, and each of them must report NetBase::kErrParse.
        if (!c.ok)
            EXPECT_EQ(check.errcode, NetBase::kErrParse) << c.route;
        EXPECT_EQ(busInt("app_force_update"), c.force) << c.route;
        // Every passing case stores "3.0", and the failures must leave it there, so the first case
        // has to succeed.
        EXPECT_EQ(busText("app_current_version"), "3.0") << c.route;
    }
}

// The request travels signed and encrypted with key version 100; the answer comes back
// encrypted the same way.
TEST(VersionCheck, SendsTheSignedRequestEncryptedAndStoresAnEncryptedAnswer)
{
    netlo_test::TestWebService service;
    service.setRoute("enc", Route{200, R"({"errcode": 0, "encrypt": 1, "version": 100, "result": ")" +
                                           update_test::encryptForService(kFullAnswer) + "\"}"});
    ASSERT_TRUE(service.start()) << service.error();
    update_test::pointServiceAt(service.baseUrl() + "/enc");

    VersionCheck check(RequestContext::fromBridge());
    std::string response;
    ASSERT_TRUE(check.check(response)) << check.errcode << " " << check.errmsg;
    expectFullAnswerStored();

    // One check sends exactly one request body.
    const auto bodies = service.requestBodies();
    ASSERT_EQ(bodies.size(), 1u);
    const Json::Value envelope = parse(bodies[0]);
    EXPECT_EQ(envelope["version"].asInt(), 100);
    bool ok = false;
    // The "params" field decrypts with the test key to a JSON text that holds the request fields
    // and their signature.
    const std::string plain =
        bg::Crypt().aesDecrypt(envelope["params"].asString(), update_test::kTestingKey, &ok);
    ASSERT_TRUE(ok);
    Json::Value request = parse(plain);
    EXPECT_EQ(request["app_name"].asString(), CD->app->appName());
    // When the machine has no hardware address, the request carries "unknown".
    EXPECT_EQ(request["mac_addr"].asString(), platform::firstHardwareAddress().empty() ? "unknown" : platform::firstHardwareAddress());
    EXPECT_EQ(request["device_name"].asString(), QSysInfo::machineHostName().toStdString());
    // The pattern requires eight upper-case hexadecimal digits followed by a fixed suffix.
    EXPECT_TRUE(std::regex_match(request["machine_code"].asString(),
                                 std::regex("[0-9A-F]{8}@_@BFEBFBFF000906EA")))
        << request["machine_code"].asString();
    EXPECT_EQ(request["app_version"].asString(), update_test::kOwnVersion);

    // The signature covers the request without its own "sign" member, so that member is removed
    // before the MD5 of NetBase::signingText is recomputed.
    const std::string sign = request["sign"].asString();
    request.removeMember("sign");
    EXPECT_EQ(sign, tz_crypt::MD5::md5Data(NetBase::signingText(request)));
    // The logged request path shows that the configured address keeps its "/enc" prefix and the
    // check's own path is appended to it.
    EXPECT_NE(service.requestLines()[0].find("\"path\": \"/enc/product/checkAppVersion\""),
              std::string::npos)
        << service.requestLines()[0];
}

TEST(VersionCheck, HttpsIsTrustedOnlyWithTheCaFileTheConfigurationNames)
{
    // The service answers over HTTPS with a certificate from its own CA file.
    netlo_test::TestWebService service(/*https=*/true);
    service.setRoute("full", Route{200, R"({"errcode": 0, "result": )" + kFullAnswer + "}"});
    ASSERT_TRUE(service.start()) << service.error();
    update_test::pointServiceAt(service.baseUrl() + "/full");

    // With no CA file configured, the handshake fails before any request is logged, and the check
    // reports errcode -1 with a message that names the certificate.
    VersionCheck refused(RequestContext::fromBridge());
    std::string response;
    EXPECT_FALSE(refused.check(response));
    EXPECT_EQ(refused.errcode, -1);
    EXPECT_NE(refused.errmsg.find("certificate"), std::string::npos) << refused.errmsg;
    EXPECT_TRUE(service.requestLines().empty());

    // fromBridge is evaluated only when each VersionCheck is built, so the CA setting must be
    // stored before the trusted check is created.
    update_test::setAdminConfig(updatecheck::kCaFileKey, service.caFile().c_str());
    VersionCheck trusted(RequestContext::fromBridge());
    EXPECT_TRUE(trusted.check(response)) << trusted.errmsg;
    expectFullAnswerStored();
}

TEST(VersionCheck, TheConfiguredServiceAddressReplacesThePublishedOne)
{
    netlo_test::TestWebService service;
    service.setRoute("full", Route{200, R"({"errcode": 0, "result": )" + kFullAnswer + "}"});
    ASSERT_TRUE(service.start()) << service.error();
    // The published address points at an unused local port, so the check can succeed only through
    // the configured host.
    update_test::pointServiceAt(netlo_test::unusedLocalAddress());
    update_test::setAdminConfig(updatecheck::kServiceHostKey, (service.baseUrl() + "/full").c_str());

    VersionCheck check(RequestContext::fromBridge());
    std::string response;
    EXPECT_TRUE(check.check(response)) << check.errmsg;
    expectFullAnswerStored();
}

}  // namespace
