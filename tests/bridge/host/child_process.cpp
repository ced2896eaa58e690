/*
 * Runs a program in a child process and collects its exit code and output. runChild first creates
 * two empty temp files, then forks; the child reopens them by name as stdout and stderr, changes
 * into workDir and execs. The parent polls waitpid without blocking every 10 ms until the child
 * ends or the deadline passes, killing it on timeout, then reads both files and deletes them.
 * Failed setup in the child exits with 126 and a failed exec with 127.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_files.h"

namespace testing_support {
namespace {

using test_support::readFile;

constexpr auto kPollInterval = std::chrono::milliseconds(10);

// mkstemp fills in the XXXXXX and creates the file; only the name is kept, so the descriptor is
// closed. An unset or empty TMPDIR falls back to /tmp, and on failure the pattern comes back
// unchanged.
std::string captureFile(const char* stem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/" + stem + "XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        close(fd);
    }
    return pattern;
}

}  // namespace

ChildResult runChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                     int timeoutSeconds)
{
    const std::string outPath = captureFile("child-out");
    const std::string errPath = captureFile("child-err");
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened without O_CREAT, so the files must already exist from captureFile.
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        // execv does no PATH search, so program must be a path to the binary.
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // -1 marks the kill so the exit-code check below skips it.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // A child ended by a signal also leaves exitCode at -1.
    if (status != -1 && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

}  // namespace testing_support
