/*
 * Tests a logger that writes formatted lines to a file it opens only when the first line passes
 * its level threshold, a call tracer that draws nested enter/leave calls as a tree, and the step
 * that reads log settings from a config file into both. Each test gets an empty directory named
 * after it from the LoggerTest fixture. The checks read back what the logger or tracer wrote once
 * it has been destroyed, split into lines by lines(). The expected files open with a dashed
 * (logger) or "===+" (tracer) header and end with an empty line written on destruction.
 */
#include "tessel/logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "tessel/config.h"
#include "loader/logger/log_settings.h"
#include "test_files.h"

namespace {

using test_support::readFile;

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops each newline and does not add an element after a final one, so text ending in
    // "\n\n" ends with one empty element: "a\n\n" gives {"a", ""}.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory is named after the running test, so tests never share files.
        dir_ = std::string(std::getenv("TMPDIR")) + "/" + info->name();
        // Removes anything a previous run left, so every existence check starts from an empty
        // directory.
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
    }
    std::string file(const char* name) const { return dir_ + "/" + name; }

    std::string dir_;
};

TEST_F(LoggerTest, OpensLazilyAtTheFirstLineWithinTheThreshold)
{
    const std::string path = file("Admin2020-09-08.log");
    // LOG_ERROR is the threshold, so the DEBUG line below is dropped before the file is even
    // created.
    bg::Logger logger(path.c_str(), bg::LOG_ERROR);

    logger.log(bg::LOG_DEBUG, "[DEBUG] %s\n", "dropped");
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(logger.getStream(), nullptr);

    logger.log(bg::LOG_ERROR, "[ERROR] %s | %-4d %-20s:  \"%s\"\n", "2020-09-08 10:00:00", 12345,
               "aFunctionNameLongerThanTwenty", "kept");
    // Expected: a header of 25 dashes, a space and 19 more characters (45 in all), then the one
    // kept line.
    const auto got = lines(readFile(path));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].rfind("------------------------- ", 0), 0u);
    EXPECT_EQ(got[0].size(), 25u + 1 + 19);
    // The widths in "%-4d" and "%-20s" are minimums: 12345 and the 29-character name are written
    // in full, not cut.
    EXPECT_EQ(got[1], "[ERROR] 2020-09-08 10:00:00 | 12345 aFunctionNameLongerThanTwenty:  \"kept\"");
}

TEST_F(LoggerTest, AppendsToAnExistingFileAndEndsWithAnEmptyLine)
{
    const std::string path = file("a.log");
    { std::ofstream(path) << "earlier\n"; }
    {
        bg::Logger logger(path.c_str());
        logger.log(bg::LOG_INFO, "one\n");
    }
    // Four lines: the older text, the logger's header, "one", and the empty line written when the
    // logger is destroyed.
    const auto got = lines(readFile(path));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "earlier");
    EXPECT_EQ(got[2], "one");
    EXPECT_EQ(got[3], "");
}

TEST_F(LoggerTest, LevelZeroClosesTheFileAndDropsLaterLines)
{
    const std::string path = file("b.log");
    bg::Logger logger(path.c_str());
    logger.log(bg::LOG_ERROR, "before\n");
    ASSERT_NE(logger.getStream(), nullptr);

    // Turning logging off also closes the file, so getStream() is null straight away and later
    // lines go nowhere.
    logger.setLevel(bg::LOG_OFF);
    EXPECT_EQ(logger.getStream(), nullptr);
    EXPECT_EQ(logger.getLevel(), 0);
    logger.log(bg::LOG_ERROR, "after\n");
    EXPECT_EQ(readFile(path).find("after"), std::string::npos);
    EXPECT_NE(readFile(path).find("before"), std::string::npos);
}

TEST_F(LoggerTest, UnwritablePathFallsBackToStandardError)
{
    // The directory "missing-dir" does not exist, so opening the file fails and the logger is
    // expected to use standard error, header included.
    const std::string path = file("missing-dir/c.log");
    bg::Logger logger(path.c_str());
    ::testing::internal::CaptureStderr();
    logger.log(bg::LOG_ERROR, "still out %d\n", 7);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("------------------------- "), std::string::npos);
    EXPECT_NE(err.find("still out 7\n"), std::string::npos);
    EXPECT_EQ(logger.getStream(), stderr);
}

TEST_F(LoggerTest, BorrowedStreamIsNotClosed)
{
    FILE* borrowed = std::tmpfile();
    ASSERT_NE(borrowed, nullptr);
    {
        bg::Logger logger(file("d.log").c_str());
        // A stream set from outside replaces the lazy file, so d.log is never created.
        logger.setStream(borrowed);
        logger.log(bg::LOG_ERROR, "to borrowed\n");
    }
    // Still usable after the logger is gone: the final empty line went to it too.
    EXPECT_EQ(std::fputs("mine\n", borrowed) >= 0, true);
    std::rewind(borrowed);
    char buf[64] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, borrowed);
    // No header goes to a borrowed stream, only the line, the empty line from destruction, and the
    // test's own "mine" written after that.
    EXPECT_EQ(std::string(buf, n), "to borrowed\n\nmine\n");
    std::fclose(borrowed);
    EXPECT_FALSE(exists(file("d.log")));
}

TEST_F(LoggerTest, ConcurrentFirstLinesOpenOnceAndStayWhole)
{
    const std::string path = file("e.log");
    // Four threads of 2000 lines each: enough interleaving to catch a second open or a torn line.
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    {
        bg::Logger logger(path.c_str());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < kLines; ++i)
                    logger.log(bg::LOG_ERROR, "[ERROR] thread %d line %05d end\n", t, i);
            });
        }
        for (auto& th : threads)
            th.join();
    }
    const auto got = lines(readFile(path));
    // One header (the file opened once), 8000 logged lines and the closing empty line: 8002.
    ASSERT_EQ(got.size(), 1u + kThreads * kLines + 1u);
    EXPECT_EQ(got.front().rfind("-------------------------", 0), 0u);
    std::vector<int> next(kThreads, 0);
    for (size_t i = 1; i + 1 < got.size(); ++i) {
        int t = -1, n = -1;
        char tail[8] = {};
        // "%7s" fits tail[8]; a line cut or mixed with another thread's would fail the count of 3
        // or the "end" check.
        ASSERT_EQ(std::sscanf(got[i].c_str(), "[ERROR] thread %d line %d %7s", &t, &n, tail), 3) << got[i];
        ASSERT_STREQ(tail, "end");
        // Each thread writes its lines in order, so per thread the numbers must arrive as 0, 1, 2,
        // … with none lost.
        ASSERT_EQ(n, next[t]++);
    }
}

TEST_F(LoggerTest, DirAndCreateDestroy)
{
    // Nothing is logged, so this path is never opened; dir() is expected to keep the trailing
    // slash.
    bg::Logger logger("/var/log/x/Admin.log");
    EXPECT_EQ(logger.path(), "/var/log/x/Admin.log");
    EXPECT_EQ(logger.dir(), "/var/log/x/");
    // create() makes a new logger at LOG_ALL; destroy() deletes it and nulls the caller's pointer,
    // and a second destroy() on the null pointer must be harmless.
    bg::Abstract_Logger* made = logger.create(file("f.log").c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getLevel(), bg::LOG_ALL);
    logger.destroy(&made);
    EXPECT_EQ(made, nullptr);
    logger.destroy(&made);
}

TEST_F(LoggerTest, TracerWritesTheCallTree)
{
    const std::string path = file("Admin.tcr");
    {
        bg::Func_Tracer tracer(path.c_str());
        tracer.leave(0);  // nothing open yet: nothing written
        EXPECT_FALSE(exists(path));
        tracer.enter("a", 1, "x");
        tracer.enter("b", 2, "y");
        tracer.leave(3);
        tracer.leave(4);
        tracer.enter("c", 5, nullptr);
    }
    const auto got = lines(readFile(path));
    // Each enter writes "|__name [n] text" one "|   " deeper than its caller; each leave writes "@
    // [n]" at the depth of the enter it closes; a null text leaves a trailing space; the empty
    // line comes from destruction.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].rfind("===+===+===+===+===+===+=== ", 0), 0u);
    EXPECT_EQ(got[1], "|__a [1] x");
    EXPECT_EQ(got[2], "|   |__b [2] y");
    EXPECT_EQ(got[3], "|   |__@ [3]");
    EXPECT_EQ(got[4], "|__@ [4]");
    EXPECT_EQ(got[5], "|__c [5] ");
    EXPECT_EQ(got[6], "");
}

TEST_F(LoggerTest, DisabledTracerWritesNothing)
{
    const std::string path = file("off.tcr");
    {
        // The second argument false turns the tracer off, so not even the file is created.
        bg::Func_Tracer tracer(path.c_str(), false);
        tracer.enter("a", 1, "x");
        tracer.leave(2);
    }
    EXPECT_FALSE(exists(path));
}

// One settings scenario: stored is the config body after the header, level, tracerOn and console
// are the expected results, and savedLines is the body expected after the config is saved.
struct LogSettingsCase {
    const char* name;
    const char* stored;  // initial config text after the header
    int level;
    bool tracerOn;
    bool console;
    const char* savedLines;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const LogSettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogSettingsTest : public LoggerTest, public ::testing::WithParamInterface<LogSettingsCase> {};

TEST_P(LogSettingsTest, AppliesAndStoresTheDefaults)
{
    const LogSettingsCase& c = GetParam();
    const std::string confPath = file("Admin.conf");
    { std::ofstream(confPath) << "#Bridge Config (#note)\n" << c.stored; }
    const std::string tracePath = file("Admin.tcr");
    {
        bg::Config config(confPath.c_str());
        bg::Logger logger(file("Admin.log").c_str(), bg::LOG_ALL, true);
        bg::Func_Tracer tracer(tracePath.c_str(), true);
        // Reads LogLevel and LogStdout; when they are absent the logger is set to level 2 on its
        // file and the tracer is left off, while levels 4 and 5 turn it on.
        bg::applyLogSettings(config, logger, tracer);
        EXPECT_EQ(logger.getLevel(), c.level);
        // Console output means the stream is stdout; otherwise it is still null because the log
        // file opens only on its first line.
        EXPECT_EQ(logger.getStream(), c.console ? stdout : nullptr);
        tracer.enter("probe", 1, nullptr);
        // The probe enter creates the trace file only if the settings left the tracer on.
        EXPECT_EQ(exists(tracePath), c.tracerOn);
    }
    // The config is checked after its destruction: missing keys are written back with their
    // defaults, while values already stored, such as "trueish", are kept as written.
    EXPECT_EQ(readFile(confPath), std::string("#Bridge Config (#note)\n") + c.savedLines);
}

// The last argument names each instantiation after its case, e.g.
// Cases/LogSettingsTest.AppliesAndStoresTheDefaults/Absent.
INSTANTIATE_TEST_SUITE_P(Cases, LogSettingsTest, ::testing::Values(
    LogSettingsCase{"Absent", "", 2, false, false, "LogLevel : 2\nLogStdout : false\n"},
    LogSettingsCase{"DebugToConsole", "LogLevel : 5\nLogStdout : trueish\n", 5, true, true,
                    "LogLevel : 5\nLogStdout : trueish\n"},
    LogSettingsCase{"InfoToFile", "LogLevel : 4\nLogStdout : no\n", 4, true, false,
                    "LogLevel : 4\nLogStdout : no\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
