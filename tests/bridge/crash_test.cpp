// Kills writers with SIGKILL at random moments and checks what they leave on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "loader/config/config_reader.h"
#include "test_files.h"

extern char** environ;

namespace {

using test_support::readFile;

constexpr int kKills = 200;
constexpr int kMaxDelayMicros = 15000;
constexpr int kConfigKeys = 64;
constexpr auto kStartWatchdog = std::chrono::seconds(20);

std::string besideThisProgram(const char* name)
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? static_cast<size_t>(n) : 0);
    return dir.substr(0, dir.find_last_of('/') + 1) + name;
}

/// Starts `program file`, lets it run for a random moment, kills it and returns the
/// numbers it reported on standard output before it died.
std::vector<long> runAndKill(const std::string& program, const std::string& file, std::mt19937& random)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    EXPECT_EQ(spawned, 0) << program;

    // Drain the pipe while the child runs so it never blocks on a full pipe.
    std::string reported;
    std::mutex lock;
    std::condition_variable firstReport;
    std::thread reader([&, fd = pipeFds[0]] {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            std::lock_guard<std::mutex> guard(lock);
            reported.append(buf, static_cast<size_t>(n));
            firstReport.notify_one();
        }
    });
    if (spawned == 0) {
        // Kill at a random moment of the writing loop, however long start-up takes (a
        // sanitizer build starts slowly); the watchdog keeps a stuck child from hanging us.
        {
            std::unique_lock<std::mutex> guard(lock);
            firstReport.wait_for(guard, kStartWatchdog, [&] { return !reported.empty(); });
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % kMaxDelayMicros));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;
    }
    reader.join();
    ::close(pipeFds[0]);

    std::vector<long> numbers;
    std::istringstream in(reported);
    for (std::string line; std::getline(in, line);) {
        if (in.eof())
            break;  // cut short by the kill: not a finished report
        numbers.push_back(std::stol(line));
    }
    return numbers;
}

size_t dirEntries(const std::string& dir)
{
    size_t count = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            count += (e->d_name[0] != '.');
        ::closedir(d);
    }
    return count;
}

std::string tempPath(const char* name)
{
    return std::string(std::getenv("TMPDIR")) + "/" + name;
}

TEST(CrashTest, KilledConfigSaveLeavesOldOrNewContent)
{
    const std::string program = besideThisProgram("config_save_child");
    const std::string dir = tempPath("config-crash");
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    const std::string path = dir + "/Admin.conf";
    std::mt19937 random(12345);

    long fileGeneration = 0;
    for (int round = 0; round < kKills; ++round) {
        const std::vector<long> reported = runAndKill(program, path, random);
        const long lastReported = reported.empty() ? fileGeneration : reported.back();

        const std::string text = readFile(path);
        if (text.empty()) {
            ASSERT_EQ(lastReported, 0) << "round " << round << ": the file vanished";
            continue;
        }
        ASSERT_EQ(text.rfind(bg::kConfigHeader, 0), 0u) << "round " << round;
        std::map<std::string, std::string> entries;
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        bg::readConfigStream(in, entries);
        std::fclose(in);
        ASSERT_EQ(entries.size(), static_cast<size_t>(kConfigKeys + 1)) << "round " << round << "\n" << text;
        const long gen = std::stol(entries.at("gen"));
        // The save after the last report may have completed before the kill.
        ASSERT_TRUE(gen == lastReported || gen == lastReported + 1)
            << "round " << round << ": file holds " << gen << ", last reported " << lastReported;
        for (int k = 0; k < kConfigKeys; ++k) {
            ASSERT_EQ(entries.at("key" + std::to_string(k)),
                      std::to_string(gen) + "-" + std::to_string(k) + std::string(k, 'v'))
                << "round " << round;
        }
        fileGeneration = gen;
        // The next writer clears what killed ones left; only the last one's may remain.
        EXPECT_LE(dirEntries(dir), 2u) << "round " << round;
    }
    EXPECT_GT(fileGeneration, 0) << "no save ever finished";
}

TEST(CrashTest, KilledLoggerKeepsEveryLoggedLine)
{
    const std::string program = besideThisProgram("logger_child");
    const std::string path = tempPath("crash.log");
    std::mt19937 random(54321);
    long totalLines = 0;

    for (int round = 0; round < kKills; ++round) {
        std::remove(path.c_str());
        const std::vector<long> reported = runAndKill(program, path, random);
        std::vector<long> logged;
        std::istringstream in(readFile(path));
        for (std::string line; std::getline(in, line);) {
            // A line can reach the file in two writes; the kill may fall between them. Such a
            // line has no end yet and its log() never returned, so it was never reported.
            if (in.eof())
                break;
            const size_t at = line.find("\"line ");
            if (at != std::string::npos)
                logged.push_back(std::stol(line.substr(at + 6)));
        }
        ASSERT_GE(logged.size(), reported.size()) << "round " << round << ": lines lost";
        for (size_t i = 0; i < logged.size(); ++i)
            ASSERT_EQ(logged[i], static_cast<long>(i)) << "round " << round;
        totalLines += static_cast<long>(logged.size());
    }
    EXPECT_GT(totalLines, 0) << "no line was ever logged";
}

}  // namespace
