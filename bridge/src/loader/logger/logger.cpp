/*
 * Writes formatted lines at or below a level threshold to a stream held in an atomic pointer. The
 * file is opened at the first line that passes the threshold, under openLock_, so two threads
 * cannot both open it. borrowed_ records whether the stream was handed in or is standard error,
 * and so must not be closed. Setting the level to LOG_OFF closes the logger.
 */
#include "tessel/logger.h"

#include <cstdarg>

#include "log_file.h"

namespace bg {

namespace {
constexpr const char* kLogHeaderMark = "-------------------------";
}

Abstract_Logger::~Abstract_Logger() = default;

Logger::Logger(const char* path, int level, bool console)
    : path_(path ? path : ""), level_(level)
{
    if (console)
        setStream(stdout);
}

Logger::~Logger()
{
    FILE* s = stream_.load();
    if (s) {
        std::fputs("\n", s);
        std::fflush(s);
    }
    closeOwnedStream();
}

void Logger::closeOwnedStream()
{
    // The pointer is cleared before fclose, so the next line opens the file again instead of
    // reaching a closed stream.
    FILE* s = stream_.exchange(nullptr);
    if (s && !borrowed_)
        std::fclose(s);
}

void Logger::setStream(FILE* f)
{
    std::lock_guard<std::mutex> guard(openLock_);
    closeOwnedStream();
    borrowed_ = true;
    stream_.store(f);
}

FILE* Logger::getStream()
{
    return stream_.load();
}

void Logger::setLevel(int level)
{
    if (level == LOG_OFF) {
        close();
        return;
    }
    level_.store(level, std::memory_order_relaxed);
}

int Logger::getLevel()
{
    return level_.load(std::memory_order_relaxed);
}

FILE* Logger::openStream()
{
    std::lock_guard<std::mutex> guard(openLock_);
    FILE* s = stream_.load();
    // Checked again under the lock, because another thread may have opened the file after log saw
    // a null stream.
    if (!s) {
        s = openLogFile(path_, kLogHeaderMark, borrowed_);
        stream_.store(s);
    }
    return s;
}

void Logger::log(int level, const char* fmt, ...)
{
    // Larger levels are more detailed: with a threshold of 2, a level-3 line is dropped.
    if (level > level_.load(std::memory_order_relaxed) || !fmt)
        return;
    FILE* s = stream_.load(std::memory_order_acquire);
    if (!s)
        s = openStream();
    // One formatted write holds the stream's own lock, so lines of different threads
    // stay whole; the flush keeps every line across a crash.
    va_list args;
    va_start(args, fmt);
    std::vfprintf(s, fmt, args);
    va_end(args);
    std::fflush(s);
}

std::string Logger::path()
{
    return path_;
}

std::string Logger::dir()
{
    return dirOfPath(path_);
}

void Logger::close()
{
    std::lock_guard<std::mutex> guard(openLock_);
    level_.store(LOG_OFF, std::memory_order_relaxed);
    closeOwnedStream();
    borrowed_ = false;
}

Abstract_Logger* Logger::create(const char* path)
{
    return new Logger(path);
}

void Logger::destroy(Abstract_Logger** pp)
{
    if (pp && *pp) {
        delete *pp;
        *pp = nullptr;
    }
}

}  // namespace bg
