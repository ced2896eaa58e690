#pragma once

#include <QString>

// The product's identity in one place: the values the frame module and the viewer's own
// windows read back from the bridge, and the web addresses the windows open.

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

/// Configuration key (the viewer's Admin.conf) whose value, when not empty, is published as
/// the web service's base address in place of the built-in one. The update check reads the
/// same key, so one line points both at a test service.
extern const char* const kHostOverrideKey;

extern const char* const kVersion;
extern const char* const kReleaseTime;
extern const char* const kOrganization;
/// The built-in base address of the maker's account web service.
extern const char* const kDefaultHost;
/// What the WeChat window's QR code holds.
extern const char* const kWeChatAddress;

/// Publishes every identity value on the bridge's data bus (overwriting) and sets version,
/// release time and organization on the bridge's application record. Needs a started bridge;
/// does nothing without one.
void publish();

/// A text value of the data bus, empty when absent or not text (or without a bridge).
QString busText(const char* key);

}  // namespace identity
}  // namespace viewer
