#pragma once

#include <QString>

// The names under which the product's identity values stand on the bridge's data bus, and
// how a window reads one back. The values themselves are published at start-up (bridge/Identity).

namespace viewer {
namespace identity {

// Data-bus keys of the identity values.
extern const char* const kAppName;
extern const char* const kAppTitle;
extern const char* const kAppLogo;
extern const char* const kMachineId;
extern const char* const kDeviceModel;
extern const char* const kCompany;
extern const char* const kCompanyHost;
extern const char* const kWeChat;
extern const char* const kTelephone;
extern const char* const kAbout;
extern const char* const kBusinessId;
extern const char* const kTitleColor;
extern const char* const kColor;
extern const char* const kHost;
extern const char* const kProductHelp;
extern const char* const kProductQQs;
extern const char* const kOnlineChat;
extern const char* const kProductPage;
extern const char* const kUserAgreement;

/// A text value of the data bus, empty when absent or not text (or without a bridge).
QString busText(const char* key);

}  // namespace identity
}  // namespace viewer
