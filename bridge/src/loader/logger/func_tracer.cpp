/*
 * Writes an indented call trace. Each enter prints "|__name [line] text" one level deeper than the
 * previous open entry, and each leave prints "|__@ [line]" at the level of its entry. The log file
 * is opened at the first enter and closed at destruction unless it is standard error or a stream
 * passed to setStream.
 */
#include "tessel/logger.h"

#include "log_file.h"

namespace bg {

namespace {
constexpr const char* kTraceHeaderMark = "===+===+===+===+===+===+===";
constexpr const char* kIndent = "|   ";
}  // namespace

Abstract_Func_Tracer::~Abstract_Func_Tracer() = default;

Func_Tracer::Func_Tracer(const char* path, bool enabled)
    : path_(path ? path : ""), enabled_(enabled)
{
}

Func_Tracer::~Func_Tracer()
{
    if (stream_) {
        std::fputs("\n", stream_);
        std::fflush(stream_);
        if (!borrowed_)
            std::fclose(stream_);
    }
}

void Func_Tracer::setStream(FILE* f)
{
    if (stream_ && !borrowed_)
        std::fclose(stream_);
    stream_ = f;
    // A stream passed in here is never closed by the tracer.
    borrowed_ = true;
}

void Func_Tracer::setEnabled(bool on)
{
    enabled_ = on;
}

const char* Func_Tracer::getPath()
{
    return path_.c_str();
}

void Func_Tracer::writeIndent(int levels)
{
    for (int i = 0; i < levels; ++i)
        std::fputs(kIndent, stream_);
}

void Func_Tracer::enter(const char* name, int line, const char* text)
{
    if (!enabled_)
        return;
    if (!stream_)
        stream_ = openLogFile(path_, kTraceHeaderMark, borrowed_);
    // Holding the stream's lock keeps one call's indent and line together when several threads
    // share the stream.
    flockfile(stream_);
    writeIndent(depth_);
    std::fprintf(stream_, "|__%s [%d] %s\n", name ? name : "", line, text ? text : "");
    funlockfile(stream_);
    std::fflush(stream_);
    ++depth_;
}

void Func_Tracer::leave(int line)
{
    if (!enabled_ || !stream_)
        return;
    flockfile(stream_);
    // enter has already increased depth_, so depth_ - 1 puts this line under its matching entry;
    // with depth_ 1 it gets no indent.
    writeIndent(depth_ - 1);
    std::fprintf(stream_, "|__@ [%d]\n", line);
    funlockfile(stream_);
    std::fflush(stream_);
    --depth_;
}

}  // namespace bg
