/*
 * Defines the data-bus names of the identity values and reads one text value back by its key.
 */
#include "bridge/IdentityKeys.h"

#include "tessel/bridge.h"
#include "tessel/datas.h"
#include "tessel/value.h"

namespace viewer {
namespace identity {

const char* const kAppName = "app_name";
const char* const kAppTitle = "app_title";
const char* const kAppLogo = "app_logo";
const char* const kMachineId = "machine_id";
const char* const kDeviceModel = "device_model";
const char* const kCompany = "app_company";
const char* const kCompanyHost = "app_company_host";
const char* const kWeChat = "app_wechat";
const char* const kTelephone = "app_telphone";
const char* const kAbout = "app_about";
const char* const kBusinessId = "app_busi_id";
const char* const kTitleColor = "title_color";
const char* const kColor = "color";
const char* const kHost = "host";
const char* const kProductHelp = "FKey_ProductHelp";
const char* const kProductQQs = "FKey_ProductQQs";
const char* const kOnlineChat = "FKey_OnlineChat";
const char* const kProductPage = "FKey_ProductPage";
const char* const kUserAgreement = "FKey_UserAgreement";

QString busText(const char* key)
{
    if (!CD || !CD->datas) {
        return QString();
    }
    // The empty-text default makes a missing key look like empty text, so the caller gets an empty
    // QString either way.
    const bg::Value value = CD->datas->get(key, bg::Value(""));
    // A value of any other type gives an empty result, not a converted text.
    if (value.type != bg::TYPE_STR || !value.text) {
        return QString();
    }
    return QString::fromUtf8(value.text);
}

}  // namespace identity
}  // namespace viewer
