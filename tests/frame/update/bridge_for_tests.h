#pragma once

#include <string>

// The process's bridge and the values the update check reads from it.
namespace update_test {

/// The own version every test runs with.
inline constexpr const char* kOwnVersion = "1.0.1";
/// The key version 100 uses for services other than the production one.
inline constexpr const char* kTestingKey = "vorel.kq_1999_12";

/// Starts the bridge with its folders below the test's temporary directory.
bool startBridge(char* argv0);
void stopBridge();

/// Publishes `url` as the service address and clears the configured override and CA file.
void pointServiceAt(const std::string& url);
/// Sets a value of the bridge's main configuration (null erases it).
void setAdminConfig(const char* key, const char* value);
/// The text of a data-bus value.
std::string busText(const char* key);
int busInt(const char* key);
/// `plain` encrypted the way the service encrypts answers for non-production addresses.
std::string encryptForService(const std::string& plain);

}  // namespace update_test
