/*
 * Chooses and caches the directory for configuration and log files. configLogDir runs the choice
 * once under its own mutex. A directory requested through the process values is tried first, then
 * the platform candidates for the application; each is created one level if needed and accepted
 * only once a file can be written in it. The result, possibly empty, is written back to the
 * process values.
 */
#include "loader/config/config_dir.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "process_values.h"

namespace bg {

namespace {

constexpr const char* kWriteTestFile = "~test_writeable~.tmp";
constexpr mode_t kNewDirMode = 0777;  // narrowed by the umask

// Allocated once and never destroyed, so it stays usable by code running during static
// destruction.
std::mutex& cacheMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::optional<std::string>& cachedDir()
{
    static std::optional<std::string>* dir = new std::optional<std::string>;
    return *dir;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string requestedDir()
{
    std::lock_guard<std::mutex> guard(processValuesMutex());
    return processValues().configLogDir;
}

void storeChosenDir(const std::string& dir)
{
    std::lock_guard<std::mutex> guard(processValuesMutex());
    processValues().configLogDir = dir;
}

std::optional<std::string> tryRequestedDir()
{
    const std::string asked = requestedDir();
    if (asked.empty()) {
        std::fprintf(stderr, "[Admin] bg::SetConfigLogDir(\"my-config-dir\") can redirect Config&Log dir\n");
        return std::nullopt;
    }
    const std::string dir = normalizeDirSeparators(asked);
    // Writable as it is, or creatable (and then checked, so a created but unusable
    // directory is not chosen).
    if (dirIsWritable(dir) || (makeDirOneLevel(dir) && dirIsWritable(dir)))
        return dir;
    std::fprintf(stderr, "[Admin] dir='%s'，can't writeable...\n", dir.c_str());
    return std::nullopt;
}

}  // namespace

std::string normalizeDirSeparators(const std::string& path)
{
    const char sep = platform::nativeSeparator();
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const bool isSep = (c == '/' || c == '\\');
        // Collapses runs of separators: with '/' native, "a//b\\c" becomes "a/b/c". Only a
        // separator directly after another is dropped.
        if (isSep && !out.empty() && out.back() == sep)
            continue;
        out += isSep ? sep : c;
    }
    return out;
}

bool dirIsWritable(const std::string& dir)
{
    const std::string probe = dir + "/" + kWriteTestFile;
    FILE* f = std::fopen(probe.c_str(), "w");
    if (!f)
        return false;
    std::fclose(f);
    std::remove(probe.c_str());
    return true;
}

// mkdir can fail because another process created the directory in the meantime, so the second
// check accepts that case.
bool makeDirOneLevel(const std::string& dir)
{
    if (isDirectory(dir))
        return true;
    return ::mkdir(dir.c_str(), kNewDirMode) == 0 || isDirectory(dir);
}

std::string chooseConfigLogDir(const std::string& appName)
{
    std::optional<std::string> chosen = tryRequestedDir();
    if (!chosen) {
        for (const std::string& candidate : platform::configDirCandidates(appName)) {
            const std::string dir = normalizeDirSeparators(candidate);
            if (!makeDirOneLevel(dir)) {
                std::fprintf(stderr, "\n\n[Bridge Error] can't mkdir:  %s\n\n", dir.c_str());
                continue;
            }
            if (!dirIsWritable(dir)) {
                std::fprintf(stderr, "\n\n[Bridge Error] no write access:  %s\n\n", dir.c_str());
                continue;
            }
            std::fprintf(stderr, "[Bridge] config dir = %s\n", dir.c_str());
            chosen = dir;
            break;
        }
    }
    // The empty string is stored when nothing worked, so the process values show that no directory
    // was found.
    const std::string result = chosen.value_or(std::string());
    storeChosenDir(result);
    return result;
}

std::string configLogDir(const std::string& appName)
{
    std::lock_guard<std::mutex> guard(cacheMutex());
    std::optional<std::string>& cached = cachedDir();
    // An empty choice is cached too, so later calls return "" without searching again.
    if (!cached)
        cached = chooseConfigLogDir(appName);
    return *cached;
}

}  // namespace bg
