// Run: build/bench/bench_config_logger  (each pair runs side by side; compare the rows)
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "loader/config/config_reader.h"
#include "tessel/config.h"
#include "tessel/logger.h"

namespace {

// A fixed timestamp gives every line the same width and keeps clock reads out of the timed loop.
constexpr const char* kTimeText = "2020-09-08 10:00:00";
constexpr int kStoreKeys = 1000;
constexpr size_t kSaveBytes = 4096;

// The directory is created once per process, on the first call, under TMPDIR or /tmp when TMPDIR
// is unset or empty. mkdtemp rewrites the XXXXXX in place, and any failure aborts the run.
std::string scratchDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/bench-config-logger-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ;
    }();
    return dir;
}

// Removes any file left by an earlier benchmark, so each one starts from an empty file. A failed
// remove of a file that does not exist is simply ignored.
std::string scratchFile(const char* name)
{
    const std::string path = scratchDir() + "/" + name;
    std::remove(path.c_str());
    return path;
}

// The logger threshold is LOG_ERROR and every call logs at LOG_ERROR, so each line takes the full
// formatting and writing path.
void BM_Logger_LinePerFlush(benchmark::State& state)
{
    bg::Logger logger(scratchFile("bg.log").c_str(), bg::LOG_ERROR);
    int n = 0;
    for (auto _ : state)
        logger.log(bg::LOG_ERROR, "[ERROR] %s | %-4d %-20s:  \"%s %d\"\n", kTimeText, __LINE__, __func__,
                   "picture opened", ++n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Logger_LinePerFlush);

void BM_Spdlog_LinePerFlush(benchmark::State& state)
{
    // The single-threaded file sink has no mutex. The "%v" pattern writes only the message text,
    // and flush_on(trace) flushes after every line, which matches the per-line flushing in the row
    // above.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(scratchFile("spd.log"));
    spdlog::logger logger("bench", sink);
    logger.set_pattern("%v");
    logger.flush_on(spdlog::level::trace);
    int n = 0;
    for (auto _ : state)
        logger.error("[ERROR] {} | {:<4} {:<20}:  \"{} {}\"", kTimeText, __LINE__, __func__, "picture opened", ++n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Spdlog_LinePerFlush);

// The logger is built at LOG_ERROR but called at LOG_DEBUG, so this measures what a call costs
// when its level is below the threshold.
void BM_Logger_AboveThreshold(benchmark::State& state)
{
    bg::Logger logger(scratchFile("quiet.log").c_str(), bg::LOG_ERROR);
    for (auto _ : state)
        logger.log(bg::LOG_DEBUG, "[DEBUG] %s | %-4d %-20s:  \"%s\"\n", kTimeText, __LINE__, __func__, "dropped");
}
BENCHMARK(BM_Logger_AboveThreshold);

void BM_Config_SetGet1000Keys(benchmark::State& state)
{
    bg::Config config(scratchFile("keys.conf").c_str());
    std::vector<std::string> keys;
    // Seeds 1000 keys first, so the timed sets update existing entries rather than inserting new
    // ones.
    for (int i = 0; i < kStoreKeys; ++i) {
        keys.push_back("key" + std::to_string(i));
        config.set(keys.back().c_str(), "0");
    }
    size_t i = 0;
    const char* values[] = {"on", "off"};
    for (auto _ : state) {
        const std::string& key = keys[i % keys.size()];
        // Keys are visited round robin. The value flips on each full pass: iterations 0–999 write
        // "on" and 1000–1999 write "off", so every set changes the stored value.
        config.set(key.c_str(), values[(i / keys.size()) & 1]);
        benchmark::DoNotOptimize(config.get(key.c_str(), ""));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Config_SetGet1000Keys);

/// Fills a store until its file is 4 KiB.
void fillStore(bg::Config& config)
{
    constexpr const char* kValue = "a value of some thirty bytes";
    // Estimates the file size as the header plus, for each entry, the key, " : ", the value and
    // one newline. For example, setting_0 counts 9 + 3 + 28 + 1 = 41 bytes. The loop stops once
    // the estimate reaches 4096.
    size_t size = std::string(bg::kConfigHeader).size();
    for (int i = 0; size < kSaveBytes; ++i) {
        const std::string key = "setting_" + std::to_string(i);
        config.set(key.c_str(), kValue);
        size += key.size() + std::string(" : ").size() + std::string(kValue).size() + 1;
    }
}

void BM_Config_Save4KiB(benchmark::State& state)
{
    bg::Config config(scratchFile("save.conf").c_str());
    fillStore(config);
    const char* values[] = {"a value of some thirty bytes", "another value of thirty bytes"};
    int flip = 0;
    for (auto _ : state) {
        // flip toggles 1, 0, 1, …, so every save follows a change; the first iteration writes
        // values[1].
        config.set("setting_0", values[flip ^= 1]);  // dirty, same size
        if (!config.save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Config_Save4KiB)->UseRealTime();

void BM_QSaveFile_4KiB(benchmark::State& state)
{
    // This Config only supplies the entries; its own file is never saved.
    bg::Config config(scratchFile("unused.conf").c_str());
    fillStore(config);
    std::map<std::string, std::string> entries;
    // A lambda with no captures converts to a plain function pointer, and the map travels through
    // the void* user argument.
    config.travel([](const char* k, const char* v, void* u) {
        (*static_cast<std::map<std::string, std::string>*>(u))[k] = v;
    }, &entries);
    const QByteArray bytes = QByteArray::fromStdString(bg::formatConfig(entries));
    const QString path = QString::fromStdString(scratchFile("qsave.conf"));
    for (auto _ : state) {
        QSaveFile file(path);
        // Each iteration runs the whole write: open a temporary, write, and commit it over the
        // target. A short write or a failed commit marks the benchmark as failed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("QSaveFile failed");
    }
    state.counters["bytes"] = bytes.size();
}
BENCHMARK(BM_QSaveFile_4KiB)->UseRealTime();

}  // namespace

// A hand-written main replaces BENCHMARK_MAIN so the scratch directory can be removed after all
// benchmarks have run.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The log files grow by tens of megabytes per run.
    std::filesystem::remove_all(scratchDir());
    return 0;
}
