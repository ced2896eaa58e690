#include "test_web_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/json.h>

#include "tessel/json_read.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawnp so each child inherits this process's environment, including PATH for
// finding python3 and openssl.
extern char** environ;

namespace netlo_test {

namespace {

// Bounds, in order, the wait for the service's port line and the wait for a short-lived child such
// as openssl.
constexpr int kStartTimeoutMs = 15000;
constexpr auto kChildTimeout = std::chrono::seconds(30);

// mkdtemp replaces the XXXXXX in place; an unset or empty TMPDIR falls back to /tmp, and failure
// yields "", which start reports as "no temporary folder".
std::string freshFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/web-service-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

// The argv pointers point into `args`, which outlives the spawn; posix_spawnp looks argv[0] up on
// PATH, stdin becomes /dev/null, and a negative stdoutFd leaves stdout shared with this process.
// Returns the pid, or -1 when the spawn fails.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a child for at most kChildTimeout, killing it when it overruns; its exit status
// or -1.
int waitBounded(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs, so this polls every 20 ms until
    // the deadline.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal also gives -1, so only a normal exit counts as a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    // Empty lines are dropped; a missing file gives an empty vector.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

int listenOnLoopback(int backlog, int* port)
{
    // The zeroed address leaves port 0, so the kernel chooses a free port and getsockname reads it
    // back; SOCK_CLOEXEC keeps the socket out of spawned children.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // On any failure the socket is closed, -1 is returned and *port is left as it was.
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

TestWebService::TestWebService(bool https) : https(https), folder(freshFolder()) {}

TestWebService::~TestWebService()
{
    stop();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

bool TestWebService::makeCertificate()
{
    const pid_t pid = spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                             "-subj", "/CN=127.0.0.1", "-addext",
                             "subjectAltName=IP:127.0.0.1", "-keyout", folder + "/key.pem",
                             "-out", folder + "/cert.pem"},
                            -1);
    if (pid < 0 || waitBounded(pid) != 0) {
        errorText = "openssl could not make a certificate";
        return false;
    }
    return true;
}

bool TestWebService::start()
{
    if (folder.empty()) {
        errorText = "no temporary folder";
        return false;
    }
    // Written even with no routes, so routes.json exists (as "{}") before the child starts.
    writeRoutes();
    if (https && !makeCertificate())
        return false;

    int out[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 onto stdout gives it its own
    // inheritable copy of the write end.
    if (pipe2(out, O_CLOEXEC) != 0) {
        errorText = "no pipe";
        return false;
    }
    std::vector<std::string> args = {"python3", NETLO_TEST_SERVICE_SCRIPT,
                                     "--routes", folder + "/routes.json",
                                     "--log", folder + "/requests.log"};
    if (https) {
        args.insert(args.end(), {"--cert", folder + "/cert.pem", "--key", folder + "/key.pem"});
    }
    child = spawn(args, out[1]);
    // The parent drops its write end so read returns 0 once the child exits without a line, ending
    // the loop instead of waiting out the deadline.
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        errorText = "python3 could not be started";
        return false;
    }

    std::string line;
    pollfd p{out[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // Reads up to 64 bytes at a time until a newline arrives; the time left is recomputed on each
    // pass so all reads together stay within kStartTimeoutMs, and a timeout, poll error, end of
    // file or read error stops the loop.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        char buf[64];
        ssize_t n = 0;
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0 ||
            (n = read(out[0], buf, sizeof buf)) <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // atoi reads leading digits and stops at the newline, e.g. "43117\n" gives 43117; no digits
    // give 0, which fails and kills the child.
    listenPort = std::atoi(line.c_str());
    if (listenPort <= 0) {
        errorText = "the service did not report its port";
        stop();
        return false;
    }
    return true;
}

void TestWebService::stop()
{
    if (child > 0) {
        kill(child, SIGKILL);
        // The blocking waitpid reaps the killed child; resetting `child` makes a second stop, such
        // as the destructor's, do nothing.
        waitpid(child, nullptr, 0);
        child = -1;
    }
}

void TestWebService::setRoute(const std::string& name, const Route& route)
{
    // An existing name keeps its place and gets the new answer; a new name is appended, and the
    // file is rewritten either way.
    for (auto& entry : routes) {
        if (entry.first == name) {
            entry.second = route;
            writeRoutes();
            return;
        }
    }
    routes.emplace_back(name, route);
    writeRoutes();
}

void TestWebService::writeRoutes() const
{
    // One JSON object keyed by route name, each value holding status, body and content_type.
    Json::Value all(Json::objectValue);
    for (const auto& [name, route] : routes) {
        Json::Value r;
        r["status"] = route.status;
        r["body"] = route.body;
        r["content_type"] = route.contentType;
        all[name] = r;
    }
    // Written aside and renamed, so the service never reads half a file.
    const std::string path = folder + "/routes.json";
    {
        // The inner scope closes, and so flushes, the stream before the rename.
        std::ofstream outFile(path + ".new", std::ios::trunc);
        outFile << Json::FastWriter().write(all);
    }
    std::rename((path + ".new").c_str(), path.c_str());
}

std::string TestWebService::baseUrl() const
{
    // Gives port 0 until start has read the real one.
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(listenPort);
}

std::vector<std::string> TestWebService::requestLines() const
{
    return readLines(folder + "/requests.log");
}

std::vector<std::string> TestWebService::requestBodies() const
{
    std::vector<std::string> bodies;
    for (const auto& line : requestLines()) {
        Json::Value record;
        // Lines that do not parse as JSON are skipped; a record without "body" adds "".
        if (bg::readJson(line, &record))
            bodies.push_back(record["body"].asString());
    }
    return bodies;
}

std::string unusedLocalAddress()
{
    int port = 0;
    // The port is free again once the socket closes; if the socket could not be made, the address
    // carries port 0.
    const int fd = listenOnLoopback(1, &port);
    if (fd >= 0)
        close(fd);
    return "http://127.0.0.1:" + std::to_string(port);
}

SilentListener::SilentListener()
{
    // With a backlog of 16 the kernel completes connections that are never accepted, so clients
    // connect and send but get no answer; fd stays -1 on failure.
    fd = listenOnLoopback(16, &listenPort);
}

SilentListener::~SilentListener()
{
    if (fd >= 0)
        close(fd);
}

std::string SilentListener::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(listenPort);
}

bool SilentListener::waitForConnection(int timeoutMs) const
{
    // A listening socket reads as ready once a connection waits to be accepted.
    pollfd ready{fd, POLLIN, 0};
    // With fd -1 this is false without polling; poll returns 1 when the one socket is ready and 0
    // on timeout.
    return fd >= 0 && poll(&ready, 1, timeoutMs) == 1;
}

}  // namespace netlo_test
