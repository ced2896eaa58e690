#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bg {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file
constexpr int kNameAttempts = 100;
constexpr const char* kTempMark = ".tmp";

// "<file>.tmp<pid>-<counter>": the writer's process id tells whether it is still alive.
std::string temporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + kTempMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

/// The writer's process id when `name` is a fresh file of `base`, else 0.
pid_t temporaryOwner(const std::string& name, const std::string& base)
{
    const std::string prefix = base + kTempMark;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    return (pid > 0 && end && *end == '-') ? static_cast<pid_t>(pid) : 0;
}

bool writeAll(int fd, const std::string& bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void removeStaleTemporaries(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* entry = ::readdir(d)) {
        const pid_t owner = temporaryOwner(entry->d_name, base);
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlink((dir + "/" + entry->d_name).c_str());
    }
    ::closedir(d);
}

bool replaceFileContents(const std::string& givenPath, const std::string& bytes)
{
    // Through a symbolic link the file it points at is replaced, not the link.
    std::string path = givenPath;
    if (char* real = ::realpath(givenPath.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        tmp = temporaryName(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // The replacement keeps the permissions the user gave the old file.
    struct stat old {};
    bool ok = ::stat(path.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
    // fdatasync also flushes the size, which is all the metadata a fresh file needs.
    ok = ok && writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

}  // namespace bg
