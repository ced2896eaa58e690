#pragma once

namespace bg {

/// Where the running bridge publishes its Admin for code that cannot reach CD.
constexpr const char* kMainCdVariable = "Bridge_Main_CD";
/// Where the directory asked for with SetConfigLogDir is published.
constexpr const char* kConfigDirVariable = "TZBgConfigDir";

}  // namespace bg
