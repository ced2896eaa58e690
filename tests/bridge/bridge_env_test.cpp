/*
 * Tests the bridge helpers that pass a pointer through environment variables, together with the
 * registry-path and config-directory settings. A pointer published with SetEnvPtr must come back
 * unchanged, and a missing or unparsable variable must give null. InitBridgeFromEnv's return codes
 * and messages are checked exactly.
 */
#include "tessel/bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(BridgeEnv, PointerRoundTripsThroughTheEnvironment)
{
    int target = 0;
    bg::SetEnvPtr("PICTAVO_TEST_PTR", &target);
    // Starts from a non-null sentinel, so a pass shows GetEnvPtr really overwrote it.
    void* back = reinterpret_cast<void*>(1);
    bg::GetEnvPtr("PICTAVO_TEST_PTR", &back);
    EXPECT_EQ(back, &target);
}

TEST(BridgeEnv, MissingOrUnreadableVariableGivesNull)
{
    unsetenv("PICTAVO_TEST_MISSING");
    setenv("PICTAVO_TEST_GARBAGE", "not a pointer", 1);
    for (const char* name : {"PICTAVO_TEST_MISSING", "PICTAVO_TEST_GARBAGE"}) {
        void* back = reinterpret_cast<void*>(1);
        bg::GetEnvPtr(name, &back);
        EXPECT_EQ(back, nullptr) << name;
    }
    // A null output pointer must be tolerated.
    bg::GetEnvPtr("PICTAVO_TEST_GARBAGE", nullptr);  // must not crash
}

TEST(BridgeEnv, InitBridgeFromEnvCodes)
{
    testing::internal::CaptureStderr();
    // Returns -1 for a null out-pointer and -2 when Bridge_Main_CD is unset, in which case *ppCD
    // is also set to null. Each error prints its code with a message; the call returns 0 once the
    // variable holds a published pointer.
    EXPECT_EQ(bg::InitBridgeFromEnv(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "err=-1: ppCD is NULL\n");

    unsetenv("Bridge_Main_CD");
    void* cd = reinterpret_cast<void*>(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bg::InitBridgeFromEnv(&cd), -2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "err=-2: *ppCD is NULL\n");
    EXPECT_EQ(cd, nullptr);

    int published = 0;
    bg::SetEnvPtr("Bridge_Main_CD", &published);
    EXPECT_EQ(bg::InitBridgeFromEnv(&cd), 0);
    EXPECT_EQ(cd, &published);
    // Unset afterwards so later tests in the same process do not inherit it.
    unsetenv("Bridge_Main_CD");
}

TEST(BridgeEnv, RegistryPathIsKeptOnlyWhenEnabled)
{
    // The path is kept only when enabling with a non-null path; otherwise RegEditPath gives "".
    // The last call leaves the setting disabled for later tests.
    bg::SetEnableRegEdit(true, "Software\\Pictavo");
    EXPECT_STREQ(bg::RegEditPath(), "Software\\Pictavo");
    bg::SetEnableRegEdit(false, "Software\\Pictavo");
    EXPECT_STREQ(bg::RegEditPath(), "");
    bg::SetEnableRegEdit(true, nullptr);
    EXPECT_STREQ(bg::RegEditPath(), "");
    bg::SetEnableRegEdit(false, nullptr);
}

TEST(BridgeEnv, ConfigLogDirIsPublishedInTheEnvironment)
{
    bg::SetConfigLogDir("/tmp/somewhere");
    EXPECT_STREQ(std::getenv("TZBgConfigDir"), "/tmp/somewhere");
    // Null publishes an empty value instead of removing the variable.
    bg::SetConfigLogDir(nullptr);
    EXPECT_STREQ(std::getenv("TZBgConfigDir"), "");
}

}  // namespace
