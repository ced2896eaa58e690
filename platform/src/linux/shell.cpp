/*
 * Shows a file in the desktop's file manager without blocking the caller. showInFolder makes the
 * path absolute, looks up dbus-send and xdg-open on PATH, builds both argument lists, then
 * double-forks. The detached grandchild first asks the file manager over D-Bus to show the item;
 * if that fails, it opens the containing folder with xdg-open. fileUri percent-encodes the path
 * for the D-Bus message.
 */
#include "platform/shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {
constexpr const char* kDbusSend = "dbus-send";
constexpr const char* kXdgOpen = "xdg-open";
constexpr const char* kHexDigits = "0123456789ABCDEF";

bool isUnreserved(unsigned char c)
{
    // '/' counts as unreserved here so path separators pass through unencoded. Every other byte
    // outside letters, digits and "-._~" is percent-encoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

std::string findInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed default list is searched. An empty entry, as in "a::b", means the
    // current directory.
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        struct stat info {};
        // Only regular files with execute permission match, so a directory of the same name
        // earlier in PATH is skipped.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return path;
    return std::string(buffer.data()) + "/" + path;
}

std::string folderOf(const std::string& absolute)
{
    const size_t slash = absolute.rfind('/');
    // "/a/b.png" gives "/a", and "/b.png" gives "/".
    return slash == 0 || slash == std::string::npos ? "/" : absolute.substr(0, slash);
}

// The returned pointers point into args, which must outlive the vector and stay unmodified.
std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs in the detached grandchild, so only async-signal-safe calls from here on.
void silenceOutput()
{
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        // Standard error is left as it was. /dev/null is closed only when it did not land on one
        // of the three standard descriptors.
        if (devNull > STDERR_FILENO)
            close(devNull);
    }
}

bool runAndWait(const char* program, char* const argv[])
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        execv(program, argv);
        // Exit code 127 signals a failed exec, which runAndWait treats like any other non-zero
        // exit.
        _exit(127);
    }
    int status = 0;
    // Waits for dbus-send so that its exit status decides whether the xdg-open fallback runs.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

std::string fileUri(const std::string& absolutePath)
{
    std::string uri = "file://";
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            uri += ch;
        } else {
            uri += '%';
            // A space (0x20) becomes "%20", and a byte 0xC3 becomes "%C3".
            uri += kHexDigits[c >> 4];
            uri += kHexDigits[c & 0x0F];
        }
    }
    return uri;
}

bool showInFolder(const std::string& filePath)
{
    const std::string absolute = absolutePath(filePath);
    std::string dbusSend = findInPath(kDbusSend);
    std::string xdgOpen = findInPath(kXdgOpen);
    if (dbusSend.empty() && xdgOpen.empty())
        return false;

    // Everything the children need is built before forking: after fork() in a threaded
    // program only async-signal-safe calls are allowed. --print-reply makes dbus-send wait
    // for the file manager's answer, so a missing file manager shows up as a failure.
    std::vector<std::string> dbusArgs{dbusSend,
                                      "--session",
                                      "--dest=org.freedesktop.FileManager1",
                                      "--type=method_call",
                                      "--print-reply",
                                      "/org/freedesktop/FileManager1",
                                      "org.freedesktop.FileManager1.ShowItems",
                                      "array:string:" + fileUri(absolute),
                                      "string:"};
    std::vector<std::string> xdgArgs{xdgOpen, folderOf(absolute)};
    const std::vector<char*> dbusArgv = argvOf(dbusArgs);
    const std::vector<char*> xdgArgv = argvOf(xdgArgs);

    // Double fork: the intermediate child exits at once and is reaped here; the grandchild
    // belongs to init, which reaps it, so nothing is left behind as a zombie.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The intermediate child exits at once. setsid then detaches the grandchild from the
        // caller's session and controlling terminal.
        if (fork() != 0)
            _exit(0);
        setsid();
        silenceOutput();
        if (!dbusSend.empty() && runAndWait(dbusSend.c_str(), dbusArgv.data()))
            _exit(0);
        if (!xdgOpen.empty())
            execv(xdgOpen.c_str(), xdgArgv.data());
        _exit(127);
    }
    int status = 0;
    // Only EINTR restarts the wait; any other error ends the loop.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // True only means the helper chain was launched. Whether the file manager actually showed the
    // file is never reported back.
    return true;
}

}  // namespace platform
