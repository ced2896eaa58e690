#pragma once

#include "bridge/IdentityKeys.h"

// The product's identity in one place: the values the frame module and the viewer's own
// windows read back from the bridge (under the names of bridge/IdentityKeys.h), and the web
// addresses the windows open.

namespace viewer {
namespace identity {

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

}  // namespace identity
}  // namespace viewer
