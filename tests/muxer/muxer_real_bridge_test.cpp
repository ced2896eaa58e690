// create_muxer inside a process whose bridge really runs: the line reaches the Admin's log file.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "media_fixture.h"
#include "mixta/muxer.h"
#include "tessel/bridge.h"
#include "tessel/logger.h"
#include "test_files.h"

namespace {

using test_support::readFile;

TEST(MuxerRealBridge, CreationLogsThroughTheAdminsLogger)
{
    bg::SetConfigLogDir(muxer_test::freshFolder("bridge-dir").c_str());
    char name[] = "muxer_real_bridge_test";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(bg::InitBridge(1, argv), 0);
    ASSERT_NE(CD, nullptr);
    ASSERT_NE(CD->logger, nullptr);
    bg::Interface* admin = CD;
    // Info lines pass only when the threshold lets them through (the configured default is 2).
    CD->logger->setLevel(bg::LOG_INFO);

    muxer::Muxer_Base* m = muxer::create_muxer(CD);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CD, admin);
    const std::string log = readFile(CD->logger->path());
    EXPECT_NE(log.find("[INFO ] "), std::string::npos) << log;
    EXPECT_NE(log.find("create_muxer"), std::string::npos) << log;
    EXPECT_NE(log.find(":  \"-- muxer ok --\"\n"), std::string::npos) << log;

    muxer::destroy_muxer(&m);
    bg::UninitBridge();
    EXPECT_EQ(CD, nullptr);
}

}  // namespace
