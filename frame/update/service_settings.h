#pragma once

#include <string>

// Where the update check finds the maker's web service and what it trusts. The values live
// in the bridge's main configuration (the viewer's Admin.conf) so a person or a test can
// point the check elsewhere without rebuilding.
namespace updatecheck {

/// Configuration key: a base address that replaces the data-bus value "host" when not empty.
inline constexpr const char* kServiceHostKey = "update_host";
/// Configuration key: a PEM file of further CA certificates trusted for the service.
inline constexpr const char* kCaFileKey = "update_ca_file";
/// Configuration key: the maker's web address shown when no update is offered.
inline constexpr const char* kMakerSiteKey = "maker_site";
/// Configuration key: "1" keeps the update dialog from showing by itself ("0" or absent: it
/// shows).
inline constexpr const char* kIgnoreUpdateKey = "updateIgnore";

/// The maker's web address when the configuration names none.
inline constexpr const char* kDefaultMakerSite = "https://pictavo.example.org";
/// Host name of the maker's production account service; its addresses use the production key.
inline constexpr const char* kProductionAccountHost = "account.pictavo.example.org";

/// The service's base address: the configured override, else the data-bus value "host".
std::string serviceHost();
/// The configured extra CA file, empty when none.
std::string extraCaFile();
/// The configured maker's web address, else kDefaultMakerSite.
std::string makerSite();

/// A text value of the bridge's main configuration, `def` when absent or empty (or when no
/// bridge runs).
std::string adminConfigText(const char* key, const std::string& def = std::string());
/// Stores a text value in the bridge's main configuration and writes the file at once;
/// false when no bridge runs or the file cannot be written.
bool saveAdminConfigText(const char* key, const char* value);
/// The text of a data-bus value, empty when absent or not text (or when no bridge runs).
std::string busText(const char* key);
/// The integer data-bus value under `key`, `def` when absent or not an integer.
int busInt(const char* key, int def);

}  // namespace updatecheck
