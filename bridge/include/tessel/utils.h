#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tessel/base.h"
#include "tessel/datas.h"
#include "tessel/export.h"
#include "tessel/value.h"

namespace bg {

/// The status of a file as fileStat reports it; all zero when the file does not exist.
struct FileStat {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;  // type and permission bits
    uint32_t links = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    int64_t size = 0;
    int64_t accessTime = 0;  // seconds since the Unix epoch
    int64_t modifyTime = 0;
    int64_t changeTime = 0;
};

/// Called by walkDir for every file: the caller's pointer and the file's path (the walked
/// path joined with the file's place below it).
using WalkDirFunc = void (*)(void* user, const char* path);

/// Stateless helpers for time, paths, files, strings, the environment and the shell. Paths
/// and texts are UTF-8.
class TESSEL_API Abstract_Utils {
public:
    virtual ~Abstract_Utils();

    /// Local time now, strftime-style, at most 63 characters; the buffer is shared by all
    /// callers and overwritten by the next call.
    virtual const char* timeText(const char* fmt) = 0;
    /// `t` as local time, at most 127 characters.
    virtual std::string timeText(time_t t, const char* fmt) = 0;
    /// Wall-clock microseconds since the Unix epoch.
    virtual int64_t nowMicros() = 0;
    /// True when the directory exists or was created (one level).
    virtual bool makeDir(const char* path) = 0;
    /// True when the directory does not exist or was removed.
    virtual bool removeDir(const char* path) = 0;
    virtual bool dirExists(const char* path) = 0;
    /// The user's temporary directory, without a trailing separator.
    virtual std::string tempDir() = 0;
    /// The trims skip or cut blanks, tabs, carriage returns and line feeds.
    virtual char* ltrim(char* s) = 0;
    virtual char* rtrim(char* s) = 0;
    virtual char* trim(char* s) = 0;
    virtual std::string trimmed(const std::string& s) = 0;
    /// The same for the characters of `set`.
    virtual char* ltrimChars(char* s, const char* set) = 0;
    virtual char* rtrimChars(char* s, const char* set) = 0;
    virtual char* trimChars(char* s, const char* set) = 0;
    virtual std::string trimmedChars(const std::string& s, const char* set) = 0;
    /// Replaces `from`, rescanning from the start after each replacement (as replaceAll when
    /// `to` contains `from`, so that it always ends).
    virtual std::string replaceRepeated(const std::string& text, const std::string& from,
                                        const std::string& to) = 0;
    /// Replaces every occurrence of `from` once.
    virtual std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) = 0;
    /// False when either text is null or `s` is shorter.
    virtual bool startsWith(const char* s, const char* prefix, bool caseSensitive) = 0;
    virtual bool endsWith(const char* s, const char* suffix, bool caseSensitive) = 0;
    virtual std::string format(const char* fmt, ...) __attribute__((format(printf, 2, 3))) = 0;
    /// Cuts at every character of `delims`; runs of delimiters give empty pieces only with
    /// keepEmpty. A null or empty `delims` gives { text }.
    virtual std::vector<std::string> split(const std::string& text, const char* delims, bool keepEmpty) = 0;
    virtual char* toLower(char* s) = 0;
    virtual char* toUpper(char* s) = 0;
    /// n characters of [0-9a-zA-Z]; two calls in the same second differ.
    virtual std::string randomText(int n) = 0;
    /// Calls callback for every file below `path`, entering subdirectories (not through
    /// symbolic links); with `print` writes an indented tree to standard output. Never
    /// changes the current directory. Returns the number of files, -1 when `path` cannot be
    /// opened.
    virtual int walkDir(const char* path, WalkDirFunc callback, void* user, bool print) = 0;
    /// Each run of '/' or '\' becomes one native separator.
    virtual std::string normalizeSeparators(const std::string& path) = 0;
    virtual FILE* openFile(const char* path, const char* mode) = 0;
    /// 0 on success, -1 on failure.
    virtual int removeFile(const char* path) = 0;
    /// 0 when the file does not exist.
    virtual int64_t fileSize(const char* path) = 0;
    /// All fields zero (and a line on standard error) when the file cannot be examined.
    virtual FileStat fileStat(const char* path) = 0;
    /// The part after the last '/' or '\'.
    virtual std::string fileName(const std::string& path) = 0;
    /// The file name up to its first '.'.
    virtual std::string baseName(const std::string& path) = 0;
    /// The part up to and including the last separator.
    virtual std::string dirOf(const std::string& path) = 0;
    /// Opens the system file browser with the item selected; returns at once.
    virtual void showInFolder(const char* path) = 0;
    /// Whether a file named `fileName` can be created in `dir` (it is removed again).
    virtual bool isWritable(const char* dir, const char* fileName) = 0;
    /// Text of the system's ANSI code page (the locale's codeset) to UTF-8 and back.
    virtual std::string ansiToUtf8(const char* text) = 0;
    virtual std::string utf8ToAnsi(const char* text) = 0;
    /// Wide text to UTF-8 and back; invalid sequences become U+FFFD. The flag is kept for
    /// callers and changes nothing.
    virtual std::string toUtf8(const wchar_t* text, bool unused = false) = 0;
    virtual std::wstring toWide(const char* text, bool unused = false) = 0;
    /// 0 on success, -1 for a null or empty name.
    virtual int setEnv(const char* name, const char* value) = 0;
    /// Null when the variable is not set.
    virtual const char* getEnv(const char* name) = 0;
    /// As bg::SetEnvPtr and bg::GetEnvPtr.
    virtual void setEnvPtr(const char* name, void* p) = 0;
    virtual void getEnvPtr(const char* name, void** out) = 0;
};

/// The utilities service. The bridge's set-up gives every instance its own `new Utils()`.
class TESSEL_API Utils : public Abstract_Utils {
public:
    Utils();
    ~Utils() override;

    const char* timeText(const char* fmt) override;
    std::string timeText(time_t t, const char* fmt) override;
    int64_t nowMicros() override;
    bool makeDir(const char* path) override;
    bool removeDir(const char* path) override;
    bool dirExists(const char* path) override;
    std::string tempDir() override;
    char* ltrim(char* s) override;
    char* rtrim(char* s) override;
    char* trim(char* s) override;
    std::string trimmed(const std::string& s) override;
    char* ltrimChars(char* s, const char* set) override;
    char* rtrimChars(char* s, const char* set) override;
    char* trimChars(char* s, const char* set) override;
    std::string trimmedChars(const std::string& s, const char* set) override;
    std::string replaceRepeated(const std::string& text, const std::string& from, const std::string& to) override;
    std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) override;
    bool startsWith(const char* s, const char* prefix, bool caseSensitive) override;
    bool endsWith(const char* s, const char* suffix, bool caseSensitive) override;
    __attribute__((format(printf, 2, 3))) std::string format(const char* fmt, ...) override;
    std::vector<std::string> split(const std::string& text, const char* delims, bool keepEmpty) override;
    char* toLower(char* s) override;
    char* toUpper(char* s) override;
    std::string randomText(int n) override;
    int walkDir(const char* path, WalkDirFunc callback, void* user, bool print) override;
    std::string normalizeSeparators(const std::string& path) override;
    FILE* openFile(const char* path, const char* mode) override;
    int removeFile(const char* path) override;
    int64_t fileSize(const char* path) override;
    FileStat fileStat(const char* path) override;
    std::string fileName(const std::string& path) override;
    std::string baseName(const std::string& path) override;
    std::string dirOf(const std::string& path) override;
    void showInFolder(const char* path) override;
    bool isWritable(const char* dir, const char* fileName) override;
    std::string ansiToUtf8(const char* text) override;
    std::string utf8ToAnsi(const char* text) override;
    std::string toUtf8(const wchar_t* text, bool unused = false) override;
    std::wstring toWide(const char* text, bool unused = false) override;
    int setEnv(const char* name, const char* value) override;
    const char* getEnv(const char* name) override;
    void setEnvPtr(const char* name, void* p) override;
    void getEnvPtr(const char* name, void** out) override;
};

/// The application's descriptive record and a private store of further values.
class TESSEL_API Abstract_App : public Abstract_Base {
public:
    virtual const char* version() = 0;
    virtual void setVersion(const char* text) = 0;
    virtual const char* releaseTime() = 0;
    virtual void setReleaseTime(const char* text) = 0;
    virtual void setOrganization(const char* text) = 0;
    virtual const char* organization() = 0;
    virtual const char* describe() = 0;
    virtual void setDescribe(const char* text) = 0;
    /// The application directory, file path and name worked out at bridge start-up.
    virtual const char* appDir() = 0;
    virtual const char* appFilePath() = 0;
    virtual const char* appName() = 0;
    /// Stores v (scrambled with the store's encode when asked) under key, overwriting.
    virtual bool setValue(const char* key, const Value& v, bool scrambled) = 0;
    /// The stored value (unscrambled when asked), or def when key is absent.
    virtual Value getValue(const char* key, const Value& def, bool scrambled) = 0;
    /// Writes the record and the store's listing to f and flushes it.
    virtual void print(FILE* f) = 0;
    virtual const char* author() = 0;
};

/// The application record. The bridge creates one, `new App()`, owned by the Admin and
/// shared with every instance.
class TESSEL_API App : public Abstract_App {
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const char* version() override;
    void setVersion(const char* text) override;
    const char* releaseTime() override;
    void setReleaseTime(const char* text) override;
    void setOrganization(const char* text) override;
    const char* organization() override;
    const char* describe() override;
    void setDescribe(const char* text) override;
    const char* appDir() override;
    const char* appFilePath() override;
    const char* appName() override;
    bool setValue(const char* key, const Value& v, bool scrambled) override;
    Value getValue(const char* key, const Value& def, bool scrambled) override;
    void print(FILE* f) override;
    const char* author() override;

private:
    std::string versionText;
    std::string releaseTimeText;
    std::string organizationText;
    std::string describeText;
    Data values;
};

}  // namespace bg
