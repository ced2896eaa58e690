/*
 * Provides Linux path helpers: separator handling, the running executable's path read from /proc,
 * and home and temp directories taken from the environment with fallbacks. configDirCandidates
 * combines these into an ordered list of per-application config directories, appending the app
 * name to each non-empty base.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

const char* const kExecutableSuffix = "";

namespace {
std::string envOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string withoutTrailingSeparators(std::string path)
{
    // Keeps a lone root intact: "/tmp//" becomes "/tmp", and "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string directoryOf(const std::string& filePath)
{
    const auto slash = filePath.rfind('/');
    if (slash == std::string::npos)
        return "";
    // "/a/b" gives "/a", "/a" gives "/", and a bare name gives "".
    return slash == 0 ? "/" : filePath.substr(0, slash);
}
}  // namespace

char nativeSeparator()
{
    return '/';
}

std::string toNativeSeparators(std::string path)
{
    for (char& c : path) {
        if (c == '\\' || c == '/')
            c = nativeSeparator();
    }
    return path;
}

std::string executablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink neither NUL-terminates nor reports truncation. A result that fills the whole
        // buffer may be cut short, so the buffer doubles (4096, 8192, …) and the read repeats.
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return "";
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string homeDirectory()
{
    std::string home = envOrEmpty("HOME");
    if (!home.empty())
        return home;
    // HOME wins whenever it is set and non-empty. The password database is consulted only without
    // it.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "";
}

std::string tempDirectory()
{
    const std::string tmp = envOrEmpty("TMPDIR");
    return tmp.empty() ? "/tmp" : withoutTrailingSeparators(tmp);
}

std::vector<std::string> configDirCandidates(const std::string& appName)
{
    const std::string home = homeDirectory();
    std::string configHome = envOrEmpty("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty())
        configHome = home + "/.config";

    // The order is the search preference: config home, home, temp, then the executable's
    // directory. Empty bases are dropped, so the list can be shorter than four. A root base gives
    // "/app" rather than "//app".
    std::vector<std::string> bases{configHome, home, tempDirectory(), directoryOf(executablePath())};
    std::vector<std::string> candidates;
    for (const std::string& base : bases) {
        if (base.empty())
            continue;
        const std::string trimmed = withoutTrailingSeparators(base);
        candidates.push_back(trimmed == "/" ? "/" + appName : trimmed + "/" + appName);
    }
    return candidates;
}

}  // namespace platform
