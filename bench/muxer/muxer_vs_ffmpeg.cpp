// Encodes the same 300 raw 1280x720 BGRA frames through Mixta and through the ffmpeg command
// with the same codec settings, side by side, and prints frames per second and their ratio.
//
// Usage: bench_muxer [rounds]   (default 3). Each side's median and best round are compared,
// and the frames per processor second, which other work on the machine disturbs least.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "mixta/muxer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrameRate = 25;
constexpr int kFrames = 300;
constexpr int kDistinctFrames = 30;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
// The settings the muxer's writer uses: x264 "veryfast", a keyframe every two seconds.
constexpr const char* kFfmpegCommand =
    "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 1280x720 -framerate 25 -i - -an "
    "-c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -y ";

using Clock = std::chrono::steady_clock;

std::vector<std::vector<uint8_t>> makeFrames()
{
    std::vector<std::vector<uint8_t>> frames(kDistinctFrames, std::vector<uint8_t>(kFrameBytes));
    for (int f = 0; f < kDistinctFrames; ++f) {
        uint8_t* p = frames[f].data();
        const int boxX = 40 * f, boxY = 20 * f;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x, p += 4) {
                const bool box = x >= boxX && x < boxX + 200 && y >= boxY && y < boxY + 150;
                p[0] = box ? 30 : uint8_t(x + 3 * f);
                p[1] = box ? 200 : uint8_t(y + 2 * f);
                p[2] = box ? 90 : uint8_t((x * y) >> 8);
                p[3] = 255;
            }
        }
    }
    return frames;
}

// Processor seconds (user and system) spent by this process or by its finished children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Run {
    double wall = 0;
    double cpu = 0;
};

Run runMixta(const std::vector<std::vector<uint8_t>>& frames, const std::string& path)
{
    const char* outputs[] = {path.c_str()};
    muxer::MuxerParams params{};
    params.outputs = outputs;
    params.outputCount = 1;
    params.video.enabled = true;
    params.video.width = kWidth;
    params.video.height = kHeight;
    params.video.frameRate = kFrameRate;
    params.video.bgraInput = 1;
    params.audio.enabled = false;

    muxer::Muxer_Base* m = muxer::create_muxer(nullptr);
    muxer::Writer video{};
    m->getWriters(&video, nullptr);
    const double cpuBegin = cpuSeconds(RUSAGE_SELF);
    const auto begin = Clock::now();
    m->start(params);
    if (!m->isStarted()) {
        std::fprintf(stderr, "Mixta did not start\n");
        std::exit(1);
    }
    for (int i = 0; i < kFrames; ++i) {
        const auto& frame = frames[i % kDistinctFrames];
        if (video.write(frame.data(), int32_t(frame.size()), int64_t(i) * 1000 / kFrameRate,
                        video.context) < 0) {
            std::fprintf(stderr, "Mixta writer failed at frame %d\n", i);
            std::exit(1);
        }
    }
    m->stop();
    const Run run{seconds(Clock::now() - begin), cpuSeconds(RUSAGE_SELF) - cpuBegin};
    muxer::destroy_muxer(&m);
    return run;
}

// The ffmpeg side is charged with its own processor time plus this process's writing of the
// frames into the pipe.
Run runFfmpeg(const std::vector<std::vector<uint8_t>>& frames, const std::string& path)
{
    const double cpuBegin = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
    const auto begin = Clock::now();
    FILE* pipe = popen((kFfmpegCommand + path).c_str(), "w");
    if (!pipe) {
        std::fprintf(stderr, "cannot run ffmpeg\n");
        std::exit(1);
    }
    for (int i = 0; i < kFrames; ++i)
        std::fwrite(frames[i % kDistinctFrames].data(), 1, kFrameBytes, pipe);
    if (pclose(pipe) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        std::exit(1);
    }
    return {seconds(Clock::now() - begin),
            cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpuBegin};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const auto folder = std::filesystem::temp_directory_path() / "bench_muxer";
    std::filesystem::create_directories(folder);
    const std::string mixtaPath = (folder / "mixta.mp4").string();
    const std::string ffmpegPath = (folder / "ffmpeg.mp4").string();
    const auto frames = makeFrames();

    std::vector<double> mixtaWall, mixtaCpu, ffmpegWall, ffmpegCpu;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which side goes first so neither always meets a warmer or busier machine.
        Run m, f;
        if (r % 2 == 0) {
            m = runMixta(frames, mixtaPath);
            f = runFfmpeg(frames, ffmpegPath);
        } else {
            f = runFfmpeg(frames, ffmpegPath);
            m = runMixta(frames, mixtaPath);
        }
        mixtaWall.push_back(m.wall);
        mixtaCpu.push_back(m.cpu);
        ffmpegWall.push_back(f.wall);
        ffmpegCpu.push_back(f.cpu);
        std::printf("round %d: Mixta %.2f s (%.1f fps, %.2f cpu-s), ffmpeg %.2f s (%.1f fps, "
                    "%.2f cpu-s)\n", r + 1, m.wall, kFrames / m.wall, m.cpu, f.wall,
                    kFrames / f.wall, f.cpu);
    }
    const double mixtaFps = kFrames / median(mixtaWall);
    const double ffmpegFps = kFrames / median(ffmpegWall);
    const double mixtaCpuFps = kFrames / median(mixtaCpu);
    const double ffmpegCpuFps = kFrames / median(ffmpegCpu);
    std::printf("%d frames %dx%d BGRA, median of %d rounds\n", kFrames, kWidth, kHeight, rounds);
    std::printf("  wall clock: Mixta %.1f fps, ffmpeg %.1f fps, ratio %.2fx (goal >= 0.90x)\n",
                mixtaFps, ffmpegFps, mixtaFps / ffmpegFps);
    // On a shared machine the fastest round is the one least disturbed by other work.
    const double mixtaBest = kFrames / *std::min_element(mixtaWall.begin(), mixtaWall.end());
    const double ffmpegBest = kFrames / *std::min_element(ffmpegWall.begin(), ffmpegWall.end());
    std::printf("  best round: Mixta %.1f fps, ffmpeg %.1f fps, ratio %.2fx\n", mixtaBest,
                ffmpegBest, mixtaBest / ffmpegBest);
    std::printf("  per processor second: Mixta %.1f, ffmpeg %.1f frames, ratio %.2fx\n",
                mixtaCpuFps, ffmpegCpuFps, mixtaCpuFps / ffmpegCpuFps);
    std::filesystem::remove_all(folder);
    return 0;
}
