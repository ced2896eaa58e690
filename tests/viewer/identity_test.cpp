// The product's identity on the bridge: what the frame module and the windows read back.
#include <gtest/gtest.h>

#include "bridge/Identity.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "tessel/utils.h"

namespace {

using namespace viewer::identity;

bg::Value busValue(const char* key)
{
    return CD->datas->get(key, bg::Value());
}

TEST(Identity, PublishesTheValuesOthersReadBack)
{
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {kAppName, "Pictavo"},     {kAppTitle, "Pictavo"}, {kAppLogo, ":/logo.png"},
        {kMachineId, ""},          {kDeviceModel, "Windows"}, {kWeChat, "wechat"},
        {kAbout, ""},              {kTitleColor, "#009FFF"}, {kColor, "blue"},
        {kHost, kDefaultHost},
    };
    for (const Case& c : cases) {
        const bg::Value value = busValue(c.key);
        ASSERT_EQ(value.type, bg::TYPE_STR) << c.key;
        EXPECT_STREQ(value.text, c.text) << c.key;
    }
    const bg::Value businessId = busValue(kBusinessId);
    EXPECT_EQ(businessId.type, bg::TYPE_INT);
    EXPECT_EQ(businessId.data.i, 51426);

    // Every address a window opens is a web address of the product's own domain.
    for (const char* key : {kCompanyHost, kProductHelp, kOnlineChat, kProductPage, kUserAgreement}) {
        EXPECT_TRUE(busText(key).startsWith("https://pictavo.example.org")) << key;
    }
    EXPECT_TRUE(QString(kWeChatAddress).startsWith("https://pictavo.example.org"));

    EXPECT_STREQ(CD->app->version(), "1.0.1");
    EXPECT_STREQ(CD->app->releaseTime(), "2021.01.18");
    EXPECT_STREQ(CD->app->organization(), "pictavo.example.org");
}

// A person or a test points the web service elsewhere with one configuration line.
TEST(Identity, TheConfiguredServiceAddressReplacesTheBuiltInOne)
{
    ASSERT_TRUE(CD->config->set(kHostOverrideKey, "http://127.0.0.1:8080/api"));
    publish();
    EXPECT_EQ(busText(kHost), "http://127.0.0.1:8080/api");

    CD->config->erase(kHostOverrideKey);
    publish();
    EXPECT_EQ(busText(kHost), kDefaultHost);
}

}  // namespace
