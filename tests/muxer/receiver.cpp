/*
 * Runs an ffmpeg RTMP listener on a free loopback port as a child process under `timeout`, copying
 * whatever it receives into an FLV file. The constructor records the URL and the child's pid;
 * either stays unset when finding a port or spawning fails. The destructor sends SIGTERM to the
 * child's whole process group, then falls back to kill() after a grace period. Both kill() and a
 * successful waitForExit() reap the child and set pid_ to -1, so later calls return at once.
 */
#include "receiver.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace muxer_test {
namespace {

// Passed to `timeout` as text: the number of seconds the receiver may live.
constexpr const char* kLifetimeSeconds = "60";
constexpr int kStopGraceSeconds = 5;

// Binding to port 0 on loopback lets the kernel choose a free port, which getsockname then reads
// back. Returns -1 on failure. The socket is closed before ffmpeg listens, so another process
// could take the port in between.
int freeLocalPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

}  // namespace

Receiver::Receiver(const std::string& outputPath)
{
    const int port = freeLocalPort();
    if (port <= 0)
        return;
    url_ = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/test";
    // `timeout` bounds the receiver's life even if this process dies before stopping it.
    std::vector<std::string> args{"timeout", kLifetimeSeconds, "ffmpeg", "-nostdin", "-v",
                                  "error", "-listen", "1", "-i", url_, "-c", "copy", "-f",
                                  "flv", "-y", outputPath};
    std::vector<char*> argv;
    // argv points into the strings held by `args`, which stay alive until posix_spawnp has copied
    // them.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Its own process group, so that ending it also ends the ffmpeg below `timeout`.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // A process group of 0 makes the child its own group leader, so its pid is also the group id
    // used by kill(-pid_).
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "timeout", nullptr, &attributes, argv.data(), environ) == 0)
        pid_ = pid;
    posix_spawnattr_destroy(&attributes);
}

Receiver::~Receiver()
{
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGTERM);
    // The child gets kStopGraceSeconds to end after SIGTERM before SIGKILL is sent.
    if (!waitForExit(kStopGraceSeconds))
        kill();
}

void Receiver::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGKILL);
    // Reaps the child so that no zombie remains once the group is killed.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool Receiver::waitForExit(int seconds)
{
    if (pid_ <= 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Polls every 50 ms without blocking. Only a reaped child counts as exited.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace muxer_test
