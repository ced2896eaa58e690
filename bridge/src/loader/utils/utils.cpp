/*
 * Stateless helpers for the loader: time text, directory and file queries built on POSIX calls,
 * trimming, replacing, splitting and case changes of strings, a recursive directory walk, path
 * splitting on either separator, text encoding conversions and environment access. Most helpers
 * check null C-string arguments and return an empty, false, null or -1 result instead of reading
 * them. The walk lists each directory in sorted order, recurses through the anonymous-namespace
 * helpers and hands each non-directory entry to a callback. timeText without a time returns a
 * per-thread buffer that the next call on the same thread overwrites.
 */
#include "tessel/utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "loader/utils/wide_text.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "tessel/bridge.h"

namespace bg {

namespace {

constexpr size_t kNowTextSize = 64;
constexpr size_t kTimeTextSize = 128;
constexpr char kBlanks[] = " \t\r\n";
constexpr char kRandomAlphabet[] = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// sizeof counts the closing zero, so one is taken off: 62 characters, indexed 0 to 61 by rand() %
// 62.
constexpr int kRandomAlphabetSize = sizeof kRandomAlphabet - 1;
// Spaces of indentation per directory level when the walk prints its tree.
constexpr int kWalkIndent = 4;
constexpr mode_t kDirMode = 0755;
constexpr mode_t kFileMode = 0644;
// replaceRepeated rescans after every replacement; this bounds a rewrite that keeps
// producing new occurrences, per byte of the original text.
constexpr size_t kRepeatedReplacementsPerByte = 64;

bool isSeparator(char c)
{
    // Both separators are accepted in input, whatever the native one is.
    return c == '/' || c == '\\';
}

bool inSet(char c, const char* set)
{
    // The zero test matters because strchr also finds the set's own terminator. Without it, the
    // end of the text would count as a member and trimming loops would run past it.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    // No second separator is added when dir is empty or already ends in one: ("/tmp/", "a") gives
    // "/tmp/a".
    if (dir.empty() || isSeparator(dir.back()))
        return dir + name;
    return dir + platform::nativeSeparator() + name;
}

std::string formatTime(time_t t, const char* fmt, size_t size)
{
    if (fmt == nullptr)
        return {};
    struct tm local {};
    localtime_r(&t, &local);
    std::string out(size, '\0');
    // strftime returns 0 when the text and its zero do not fit in size, so an overlong result
    // becomes empty rather than cut short.
    const size_t length = std::strftime(&out[0], size, fmt, &local);
    out.resize(length);
    return out;
}

// Lists a directory's entries by name, sorted, so the walk's order does not depend on the
// file system.
bool listDir(const std::string& dir, std::vector<std::string>& names)
{
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr)
        return false;
    while (dirent* entry = readdir(handle)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(handle);
    std::sort(names.begin(), names.end());
    return true;
}

int walk(const std::string& dir, int level, WalkDirFunc callback, void* user, bool print)
{
    std::vector<std::string> names;
    if (!listDir(dir, names)) {
        std::fprintf(stderr, "cannot open directory: %s\n", dir.c_str());
        return -1;
    }
    int files = 0;
    for (const std::string& name : names) {
        const std::string path = joinPath(dir, name);
        struct stat info {};
        // lstat: a link to a directory is not entered, so a link cycle cannot recurse forever.
        const bool isDir = lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (isDir) {
            if (print)
                std::printf("%*s%s/\n", level * kWalkIndent, "", name.c_str());
            // A subdirectory that cannot be opened yields -1. max turns that into 0, so the count
            // covers the files of the whole tree.
            files += std::max(walk(path, level + 1, callback, user, print), 0);
            continue;
        }
        if (print)
            std::printf("%*s%s\n", level * kWalkIndent, "", name.c_str());
        if (callback != nullptr)
            callback(user, path.c_str());
        ++files;
    }
    return files;
}

}  // namespace

Abstract_Utils::~Abstract_Utils() = default;

Utils::Utils() = default;

Utils::~Utils() = default;

const char* Utils::timeText(const char* fmt)
{
    // One buffer per thread: the logger formats a time on every line, possibly from
    // several threads at once.
    thread_local char buffer[kNowTextSize];
    const std::string text = formatTime(std::time(nullptr), fmt, kNowTextSize);
    // formatTime keeps the text below 64 bytes, so the copy and its terminating zero always fit
    // the buffer.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

std::string Utils::timeText(time_t t, const char* fmt)
{
    return formatTime(t, fmt, kTimeTextSize);
}

int64_t Utils::nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool Utils::makeDir(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (mkdir(path, kDirMode) == 0)
        return true;
    // A directory that is already there counts as success, but a file of that name does not.
    return errno == EEXIST && dirExists(path);
}

bool Utils::removeDir(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    // A directory that is already gone counts as removed.
    return rmdir(path) == 0 || errno == ENOENT;
}

bool Utils::dirExists(const char* path)
{
    struct stat info {};
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Utils::tempDir()
{
    std::string dir = platform::tempDirectory();
    // Trailing separators are stripped but a lone "/" is kept: "/tmp//" gives "/tmp".
    while (dir.size() > 1 && isSeparator(dir.back()))
        dir.pop_back();
    return dir;
}

char* Utils::ltrim(char* s)
{
    return ltrimChars(s, kBlanks);
}

char* Utils::rtrim(char* s)
{
    return rtrimChars(s, kBlanks);
}

char* Utils::trim(char* s)
{
    return trimChars(s, kBlanks);
}

std::string Utils::trimmed(const std::string& s)
{
    return trimmedChars(s, kBlanks);
}

char* Utils::ltrimChars(char* s, const char* set)
{
    if (s == nullptr || set == nullptr)
        return s;
    // Returns a pointer into s and moves no bytes.
    while (inSet(*s, set))
        ++s;
    return s;
}

char* Utils::rtrimChars(char* s, const char* set)
{
    if (s == nullptr || set == nullptr)
        return s;
    size_t length = std::strlen(s);
    while (length > 0 && inSet(s[length - 1], set))
        --length;
    // Writes a zero into the caller's buffer, so s must be writable.
    s[length] = '\0';
    return s;
}

char* Utils::trimChars(char* s, const char* set)
{
    return rtrimChars(ltrimChars(s, set), set);
}

std::string Utils::trimmedChars(const std::string& s, const char* set)
{
    if (set == nullptr)
        return s;
    const size_t first = s.find_first_not_of(set);
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(set);
    // Example: "  ab \n" gives first 2 and last 3, so the result is "ab".
    return s.substr(first, last - first + 1);
}

std::string Utils::replaceRepeated(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    // When to contains from, every replacement creates a new match and rescanning would never
    // stop, so a single left-to-right pass is used instead.
    if (to.find(from) != std::string::npos)
        return replaceAll(text, from, to);
    std::string out = text;
    // For a 9-byte text this allows at most 10 * 64 = 640 replacements.
    const size_t limit = (text.size() + 1) * kRepeatedReplacementsPerByte;
    size_t at = out.find(from);
    // Scanning restarts from the beginning after each replacement, so matches that a replacement
    // creates are replaced too: ("aaa", "aa", "a") becomes "aa" and then "a".
    for (size_t done = 0; at != std::string::npos && done < limit; ++done) {
        out.replace(at, from.size(), to);
        at = out.find(from);
    }
    return out;
}

std::string Utils::replaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    std::string out;
    size_t start = 0;
    // Searching resumes after the inserted text, so replacements are never rescanned: ("aaa",
    // "aa", "a") gives "aa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

bool Utils::startsWith(const char* s, const char* prefix, bool caseSensitive)
{
    if (s == nullptr || prefix == nullptr)
        return false;
    const size_t length = std::strlen(prefix);
    if (std::strlen(s) < length)
        return false;
    // An empty prefix matches any string.
    return caseSensitive ? std::strncmp(s, prefix, length) == 0 : strncasecmp(s, prefix, length) == 0;
}

bool Utils::endsWith(const char* s, const char* suffix, bool caseSensitive)
{
    if (s == nullptr || suffix == nullptr)
        return false;
    const size_t length = std::strlen(suffix);
    const size_t textLength = std::strlen(s);
    if (textLength < length)
        return false;
    const char* tail = s + textLength - length;
    return caseSensitive ? std::strcmp(tail, suffix) == 0 : strcasecmp(tail, suffix) == 0;
}

std::string Utils::format(const char* fmt, ...)
{
    if (fmt == nullptr)
        return {};
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The measuring pass consumes the copy, and args stays unread for the writing pass. A length
    // of zero (empty output) or below zero (format error) leaves the result empty.
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[0], out.size(), fmt, args);
        out.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return out;
}

std::vector<std::string> Utils::split(const std::string& text, const char* delims, bool keepEmpty)
{
    // Without delimiters the whole text is a single piece, even when that text is empty.
    if (delims == nullptr || delims[0] == '\0')
        return {text};
    std::vector<std::string> pieces;
    std::string token;
    bool afterDelimiter = false;
    for (char c : text) {
        if (!inSet(c, delims)) {
            token += c;
            afterDelimiter = false;
            continue;
        }
        // Example with keepEmpty: "a,,b" gives "a", "", "b". A leading delimiter adds no empty
        // piece, because afterDelimiter is still false at that point.
        if (!token.empty()) {
            pieces.push_back(token);
            token.clear();
        } else if (keepEmpty && afterDelimiter) {
            pieces.emplace_back();
        }
        afterDelimiter = true;
    }
    if (!token.empty())
        pieces.push_back(token);
    return pieces;
}

char* Utils::toLower(char* s)
{
    for (char* p = s; p != nullptr && *p != '\0'; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

char* Utils::toUpper(char* s)
{
    for (char* p = s; p != nullptr && *p != '\0'; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return s;
}

std::string Utils::randomText(int n)
{
    static std::atomic<unsigned> calls{0};
    if (n <= 0)
        return {};
    // Each call reseeds the process-wide rand generator. The call counter keeps two calls in the
    // same second from producing the same text.
    std::srand(static_cast<unsigned>(std::time(nullptr)) + calls.fetch_add(1));
    std::string out(static_cast<size_t>(n), '\0');
    for (char& c : out)
        c = kRandomAlphabet[std::rand() % kRandomAlphabetSize];
    return out;
}

int Utils::walkDir(const char* path, WalkDirFunc callback, void* user, bool print)
{
    if (path == nullptr)
        return -1;
    // Paths are built from the root instead of changing the current directory, which is
    // shared by every thread and would be left wrong if a callback never returned.
    return walk(path, 0, callback, user, print);
}

std::string Utils::normalizeSeparators(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Runs of either separator collapse into one native separator: with '/' native, "a//b\\c"
        // gives "a/b/c".
        if (!isSeparator(c))
            out += c;
        else if (out.empty() || out.back() != platform::nativeSeparator())
            out += platform::nativeSeparator();
    }
    return out;
}

FILE* Utils::openFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    return std::fopen(path, mode);
}

int Utils::removeFile(const char* path)
{
    if (path == nullptr)
        return -1;
    return std::remove(path) == 0 ? 0 : -1;
}

int64_t Utils::fileSize(const char* path)
{
    struct stat info {};
    if (path == nullptr || stat(path, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

FileStat Utils::fileStat(const char* path)
{
    FileStat out;
    struct stat info {};
    if (path == nullptr || stat(path, &info) != 0) {
        std::fprintf(stderr, "bg: [Error] _wstat64(..) < 0, path=%s\n", path != nullptr ? path : "");
        // On failure the caller gets a default-constructed FileStat.
        return out;
    }
    out.device = static_cast<uint64_t>(info.st_dev);
    out.inode = static_cast<uint64_t>(info.st_ino);
    out.mode = static_cast<uint32_t>(info.st_mode);
    out.links = static_cast<uint32_t>(info.st_nlink);
    out.uid = static_cast<uint32_t>(info.st_uid);
    out.gid = static_cast<uint32_t>(info.st_gid);
    out.size = static_cast<int64_t>(info.st_size);
    out.accessTime = static_cast<int64_t>(info.st_atime);
    out.modifyTime = static_cast<int64_t>(info.st_mtime);
    out.changeTime = static_cast<int64_t>(info.st_ctime);
    return out;
}

std::string Utils::fileName(const std::string& path)
{
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string Utils::baseName(const std::string& path)
{
    const std::string name = fileName(path);
    // The name is cut at its first dot: "a.tar.gz" gives "a", and ".bashrc" gives "".
    return name.substr(0, name.find('.'));
}

std::string Utils::dirOf(const std::string& path)
{
    const size_t at = path.find_last_of("/\\");
    // The trailing separator is kept: "/x/y.txt" gives "/x/", and a bare "y.txt" gives "".
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

void Utils::showInFolder(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    platform::showInFolder(normalizeSeparators(path));
}

bool Utils::isWritable(const char* dir, const char* fileName)
{
    if (dir == nullptr || fileName == nullptr || fileName[0] == '\0')
        return false;
    const std::string path = joinPath(dir, fileName);
    // O_EXCL: a file of that name that is already there is never truncated or removed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
        close(fd);
        // The probe file is removed again, so a successful check leaves nothing behind.
        unlink(path.c_str());
        return true;
    }
    if (errno == EEXIST)
        return access(dir, W_OK | X_OK) == 0;
    return false;
}

std::string Utils::ansiToUtf8(const char* text)
{
    return text == nullptr ? std::string() : platform::ansiToUtf8(text);
}

std::string Utils::utf8ToAnsi(const char* text)
{
    return text == nullptr ? std::string() : platform::utf8ToAnsi(text);
}

std::string Utils::toUtf8(const wchar_t* text, bool)
{
    return text == nullptr ? std::string() : wideToUtf8(text);
}

std::wstring Utils::toWide(const char* text, bool)
{
    return text == nullptr ? std::wstring() : utf8ToWide(text);
}

int Utils::setEnv(const char* name, const char* value)
{
    // A name containing '=' could not be a variable name, so it is refused before setenv is
    // called.
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '=') != nullptr)
        return -1;
    // A null value removes the variable.
    if (value == nullptr)
        return unsetenv(name) == 0 ? 0 : -1;
    return setenv(name, value, 1) == 0 ? 0 : -1;
}

const char* Utils::getEnv(const char* name)
{
    return name == nullptr ? nullptr : std::getenv(name);
}

void Utils::setEnvPtr(const char* name, void* p)
{
    SetEnvPtr(name, p);
}

void Utils::getEnvPtr(const char* name, void** out)
{
    GetEnvPtr(name, out);
}

}  // namespace bg
