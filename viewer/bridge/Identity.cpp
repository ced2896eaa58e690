/*
 * Defines the product's identity constants and publishes them on the bridge. publish writes each
 * key and text pair of kTextValues, then the numeric business id and the host, onto the data bus,
 * overwriting what was there. After that it sets version, release time and organization on the
 * application record, when there is one. The host is the configured override when it is set and
 * kDefaultHost otherwise.
 */
#include "bridge/Identity.h"

#include <string>

#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "tessel/utils.h"
#include "tessel/value.h"

// The QR code of the WeChat window is drawn by the build from the same address.
#ifndef PICTAVO_WECHAT_ADDRESS
#error "PICTAVO_WECHAT_ADDRESS comes from viewer/CMakeLists.txt"
#endif

namespace viewer {
namespace identity {

const char* const kHostOverrideKey = "update_host";

const char* const kVersion = PICTAVO_VERSION;
const char* const kReleaseTime = PICTAVO_RELEASE_TIME;
const char* const kOrganization = "pictavo.example.org";
const char* const kDefaultHost = "https://account.pictavo.example.org";
const char* const kWeChatAddress = PICTAVO_WECHAT_ADDRESS;

namespace {

constexpr int kBusinessIdValue = 51426;

struct TextValue {
    const char* key;
    const char* text;
};

// Every address lives under the product's one domain; none of them is a real service.
const TextValue kTextValues[] = {
    {kAppName, "Pictavo"},
    {kAppTitle, "Pictavo"},
    {kAppLogo, ":/logo.png"},
    {kMachineId, ""},
    {kDeviceModel, "Windows"},
    {kCompany, "Pictavo官网"},
    {kCompanyHost, "https://pictavo.example.org"},
    {kWeChat, "wechat"},
    {kTelephone, "400-000-0000"},
    {kAbout, ""},
    {kTitleColor, "#009FFF"},
    {kColor, "blue"},
    {kProductHelp, "https://pictavo.example.org/help"},
    {kProductQQs, "800000000"},
    {kOnlineChat, "https://pictavo.example.org/chat"},
    {kProductPage, "https://pictavo.example.org/viewer"},
    {kUserAgreement, "https://pictavo.example.org/agreement"},
};

// Called only from publish after CD has been checked, so only the configuration is tested here; a
// null answer from get becomes an empty string.
std::string configuredHost()
{
    if (!CD->config) {
        return std::string();
    }
    const char* configured = CD->config->get(kHostOverrideKey, "");
    return configured ? configured : "";
}

}  // namespace

void publish()
{
    if (!CD || !CD->datas) {
        return;
    }
    for (const TextValue& value : kTextValues) {
        CD->datas->set(value.key, bg::Value(value.text), true);
    }
    CD->datas->set(kBusinessId, bg::Value(kBusinessIdValue), true);
    const std::string host = configuredHost();
    // An empty configured value and an absent configuration both fall back to the built-in
    // address.
    CD->datas->set(kHost, bg::Value(host.empty() ? kDefaultHost : host.c_str()), true);

    if (CD->app) {
        CD->app->setVersion(kVersion);
        CD->app->setReleaseTime(kReleaseTime);
        CD->app->setOrganization(kOrganization);
    }
}

}  // namespace identity
}  // namespace viewer
