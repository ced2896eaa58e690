// create_muxer and the bridge's central object.
#include <cstdarg>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mixta/muxer.h"
#include "tessel/bridge.h"
#include "tessel/logger.h"
#include "tessel/value.h"

namespace {

// Keeps every log call as its level plus the formatted text. The other overrides do nothing, and
// getLevel reports LOG_ALL so that no line is held back by a threshold.
class CapturingLogger : public bg::Abstract_Logger {
public:
    struct Line {
        int level;
        std::string text;
    };
    std::vector<Line> lines;

    void setStream(FILE*) override {}
    FILE* getStream() override { return nullptr; }
    void setLevel(int) override {}
    int getLevel() override { return bg::LOG_ALL; }
    void log(int level, const char* fmt, ...) override
    {
        char text[1024];
        va_list args;
        va_start(args, fmt);
        // vsnprintf truncates lines longer than 1023 characters to fit the buffer.
        std::vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
        lines.push_back({level, text});
    }
    std::string path() override { return {}; }
    std::string dir() override { return {}; }
    void close() override {}
    Abstract_Logger* create(const char*) override { return nullptr; }
    void destroy(Abstract_Logger**) override {}
};

// A central object that does nothing; the tests use only its logger field.
class Central : public bg::Interface {
public:
    bool init() override { return true; }
    bool start() override { return true; }
    bool uninit() override { return true; }
    bg::Value process(const char*, bg::MSG_DATA) override { return {}; }
};

class MuxerBridge : public testing::Test {
protected:
    // CD is global and create_muxer may set it, so each test must begin without a bridge
    // installed.
    void SetUp() override
    {
        ASSERT_EQ(CD, nullptr) << "no bridge runs in this test program";
        central_.logger = &logger_;
    }
    // Clears CD so that the pointer to this fixture's object does not outlive it into the next
    // test.
    void TearDown() override
    {
        central_.logger = nullptr;
        CD = nullptr;
    }

    CapturingLogger logger_;
    Central central_;
};

TEST_F(MuxerBridge, CreationTakesTheCentralObjectAndLogsOneInfoLine)
{
    muxer::Muxer_Base* m = muxer::create_muxer(&central_);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CD, &central_);
    ASSERT_EQ(logger_.lines.size(), 1u);
    EXPECT_EQ(logger_.lines[0].level, bg::LOG_INFO);
    // The regex expects the level tag, date and time, a number, the padded function name and the
    // quoted message, ending in one newline.
    EXPECT_TRUE(std::regex_match(
        logger_.lines[0].text,
        std::regex("\\[INFO \\] \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| \\d+ +"
                   "create_muxer {8}:  \"-- muxer ok --\"\n")))
        << logger_.lines[0].text;
    muxer::destroy_muxer(&m);
}

// A host without the bridge's object must not cut the process off from its bridge.
TEST_F(MuxerBridge, NullCentralKeepsTheBridgeInPlace)
{
    muxer::Muxer_Base* first = muxer::create_muxer(&central_);
    // A second creation with null must leave CD pointing at the first object and still log through
    // it, which makes two lines.
    muxer::Muxer_Base* second = muxer::create_muxer(nullptr);
    EXPECT_EQ(CD, &central_);
    EXPECT_EQ(logger_.lines.size(), 2u);
    muxer::destroy_muxer(&first);
    muxer::destroy_muxer(&second);
}

TEST_F(MuxerBridge, WithoutBridgeNothingIsLogged)
{
    // With no central object given and none installed, CD stays null and the logger receives
    // nothing.
    muxer::Muxer_Base* m = muxer::create_muxer(nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CD, nullptr);
    EXPECT_TRUE(logger_.lines.empty());
    muxer::destroy_muxer(&m);
}

}  // namespace
