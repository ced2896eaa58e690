#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "tessel/export.h"

namespace bg {

/// Level numbers passed to Abstract_Logger::log; the tag inside each call site's format
/// ("[ERROR]", "[INFO ]", "[DEBUG]") must match the number.
enum LogLevel : int {
    LOG_OFF = 0,
    LOG_ERROR = 2,
    LOG_INFO = 4,
    LOG_DEBUG = 5,
    LOG_ALL = 6,  // the threshold a new logger starts with
};

class Abstract_Logger;

/// Writes one line in the bridge's log layout through `logger`:
/// "<tag> <time> | <line> <function>:  \"<message>\"", the message formatted whole whatever its
/// length. Nothing without a logger or above its level. Modules and programs use it for their
/// own lines, so every log of the product reads alike.
TESSEL_API void logLineV(Abstract_Logger* logger, int level, int line, const char* function,
                         const char* fmt, va_list args);

/// Appends printf-style lines to one file (or a borrowed console stream), each flushed at
/// once so that a crash loses no line.
class TESSEL_API Abstract_Logger {
public:
    virtual ~Abstract_Logger();
    /// Uses `f` (may be null: the file is opened at the next line) as a stream the logger
    /// must not close; the current stream is closed first when owned.
    virtual void setStream(FILE* f) = 0;
    virtual FILE* getStream() = 0;
    /// Level 0 also closes the log.
    virtual void setLevel(int level) = 0;
    virtual int getLevel() = 0;
    /// Writes the formatted line when `level` <= threshold; opens the file on first use.
    virtual void log(int level, const char* fmt, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual std::string path() = 0;
    /// The directory part of the path, up to and including the last separator.
    virtual std::string dir() = 0;
    /// Threshold 0, owned stream closed, no stream.
    virtual void close() = 0;
    /// A new logger for `path` at threshold 6; the caller owns it.
    virtual Abstract_Logger* create(const char* path) = 0;
    virtual void destroy(Abstract_Logger** pp) = 0;
};

/// The logger of one component instance.
class TESSEL_API Logger : public Abstract_Logger {
public:
    /// The set-up routine passes the dated log file path, the threshold and whether the
    /// console (standard output) is the stream.
    explicit Logger(const char* path, int level = LOG_ALL, bool console = false);
    ~Logger() override;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void setStream(FILE* f) override;
    FILE* getStream() override;
    void setLevel(int level) override;
    int getLevel() override;
    void log(int level, const char* fmt, ...) override __attribute__((format(printf, 3, 4)));
    std::string path() override;
    std::string dir() override;
    void close() override;
    Abstract_Logger* create(const char* path) override;
    void destroy(Abstract_Logger** pp) override;

private:
    FILE* openStream();
    void closeOwnedStream();

    std::string path_;
    // Atomic because any thread may write the first line and so open the file; the mutex
    // makes that open happen once.
    std::atomic<FILE*> stream_{nullptr};
    bool borrowed_ = false;
    std::atomic<int> level_;
    std::mutex openLock_;
};

/// Writes an indented call tree ("|__name [line] text" ... "|__@ [line]") to a trace file.
class TESSEL_API Abstract_Func_Tracer {
public:
    virtual ~Abstract_Func_Tracer();
    virtual void setStream(FILE* f) = 0;
    virtual void setEnabled(bool on) = 0;
    virtual const char* getPath() = 0;
    /// One level deeper; `text` may be null.
    virtual void enter(const char* name, int line, const char* text) = 0;
    /// One level back.
    virtual void leave(int line) = 0;
};

/// The call tracer of one component instance; meant for calls on one thread.
class TESSEL_API Func_Tracer : public Abstract_Func_Tracer {
public:
    /// The set-up routine passes the dated trace file path and whether tracing is on.
    explicit Func_Tracer(const char* path, bool enabled = true);
    ~Func_Tracer() override;
    Func_Tracer(const Func_Tracer&) = delete;
    Func_Tracer& operator=(const Func_Tracer&) = delete;

    void setStream(FILE* f) override;
    void setEnabled(bool on) override;
    const char* getPath() override;
    void enter(const char* name, int line, const char* text) override;
    void leave(int line) override;

private:
    void writeIndent(int levels);

    FILE* stream_ = nullptr;
    bool borrowed_ = false;
    std::string path_;
    int depth_ = 0;
    bool enabled_ = true;
};

}  // namespace bg
