// The record Mixta fills for Avoro, read back field by field.
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fill_movie_info.h"

namespace {

using muxer::MuxerParams;

// Owns the record that fill() fills and frees its metadata array with delete[] when it goes out of
// scope. Because of this, a test that stops early on a failed ASSERT still releases the text.
struct FilledInfo {
    MovieInfo info{};
    ~FilledInfo() { delete[] info.metadata; }
};

// The returned params point into the storage of `outputs`, so the caller's vector must outlive
// them and must not grow. Both streams are enabled here, and the other tests read these values
// back or override single fields.
MuxerParams enabledParams(std::vector<const char*>& outputs)
{
    MuxerParams params{};
    params.outputs = outputs.data();
    params.outputCount = static_cast<int32_t>(outputs.size());
    params.video = {true, 1280, 720, 30, 111, 5, false, 60, 1, "title:T;comment:C"};
    params.audio = {true, 48000, 1, 16, 128};
    return params;
}

// Captures stdout around the fill so that its trace line stays out of the test log, then throws
// the text away. The heap-held record keeps the same address until the test ends.
std::unique_ptr<FilledInfo> fill(const MuxerParams& params)
{
    auto filled = std::make_unique<FilledInfo>();
    testing::internal::CaptureStdout();
    muxer::fill_movieInfo(params, &filled->info);
    testing::internal::GetCapturedStdout();
    return filled;
}

// `expectedExtras` lists the extra slots that must hold a value, in order. Every slot past its end
// must be null.
struct OutputCase {
    const char* name;
    std::vector<const char*> outputs;
    bool videoFlagC;
    std::vector<const char*> expectedExtras;
    bool expectedFlagC;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class OutputKind : public testing::TestWithParam<OutputCase> {};

// The extras are checked with EXPECT_EQ on `const char*`, so the fill must store the caller's own
// pointers; equal text at another address fails.
TEST_P(OutputKind, ExtraOutputsAndStreamFlag)
{
    OutputCase c = GetParam();
    MuxerParams params = enabledParams(c.outputs);
    params.video.videoFlagC = c.videoFlagC;
    auto filled = fill(params);
    EXPECT_STREQ(filled->info.path, c.outputs[0]);
    // Checks every slot up to KX_MAX_EXTRA_OUTPUTS, so a stale pointer left past the expected ones
    // also fails.
    for (size_t i = 0; i < KX_MAX_EXTRA_OUTPUTS; ++i) {
        const char* expected = i < c.expectedExtras.size() ? c.expectedExtras[i] : nullptr;
        EXPECT_EQ(filled->info.extraOutputs[i], expected) << "extra output " << i;
    }
    EXPECT_EQ(filled->info.videoFlagC, c.expectedFlagC ? 1 : 0);
}

const char* const kB = "b.flv";
const char* const kC = "c.mp4";

INSTANTIATE_TEST_SUITE_P(
    Targets, OutputKind,
    testing::Values(
        OutputCase{"RtmpCopiesExtrasAndForcesFlag", {"rtmp://host/app/key", kB, kC}, false,
                   {kB, kC}, true},
        OutputCase{"RtmpPrefixIsCaseSensitive", {"RTMP://host/app/key.flv", kB}, false, {},
                   false},
        OutputCase{"UpperCaseMp4CopiesExtra", {"/movies/A.MP4", kB}, false, {kB}, false},
        OutputCase{"Mp4KeepsCallerFlag", {"/movies/a.mp4", kB}, true, {kB}, true},
        OutputCase{"AviIgnoresExtras", {"/movies/a.avi", kB}, true, {}, true},
        OutputCase{"ThreeCharacterPathIgnoresExtras", {"mp4", kB}, false, {}, false},
        OutputCase{"BareSuffixIsMp4", {".mp4", kB}, false, {kB}, false},
        OutputCase{"NineOutputsFillEveryExtra",
                   {"a.mp4", "1", "2", "3", "4", "5", "6", "7", "8"}, false,
                   {"1", "2", "3", "4", "5", "6", "7", "8"}, false}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

TEST(MovieInfo, EnabledStreamsCarryTheCallersValues)
{
    std::vector<const char*> outputs{"/movies/a.mp4"};
    MuxerParams params = enabledParams(outputs);
    // Odd sizes are given so that the record shows them made even: 641 becomes 640 and 481 becomes
    // 480.
    params.video.width = 641;
    params.video.height = 481;
    auto filled = fill(params);
    const MovieInfo& i = filled->info;
    EXPECT_EQ(i.width, 640);
    EXPECT_EQ(i.width2, 640);
    EXPECT_EQ(i.height, 480);
    EXPECT_EQ(i.height2, 480);
    EXPECT_EQ(i.frameRate, 30);
    EXPECT_EQ(i.videoValueA, 111);
    EXPECT_EQ(i.videoValueB, 5);
    EXPECT_EQ(i.videoValueD, 60);
    EXPECT_EQ(i.videoFormatCode, 28);
    EXPECT_EQ(i.videoOff, 0);
    EXPECT_EQ(i.audioOff, 0);
    EXPECT_EQ(i.sampleRate, 48000);
    EXPECT_EQ(i.sampleRate2, 48000);
    EXPECT_EQ(i.channels, 1);
    EXPECT_EQ(i.audioValueE, 128);
    EXPECT_EQ(i.fixedOne, 1);
    EXPECT_EQ(i.fixedZero, 0);
    EXPECT_EQ(i.fixedMinusOneA, -1);
    EXPECT_EQ(i.fixedMinusOneB, -1);
    // The record owns its own copy: the caller's text may go away after start.
    ASSERT_NE(i.metadata, nullptr);
    // A different address proves the text was copied rather than borrowed.
    EXPECT_NE(i.metadata, params.video.metadata);
    EXPECT_STREQ(i.metadata, "title:T;comment:C");
}

// The sizes are truncated to even toward zero, as integer halving and doubling does. So 641 gives
// 640, 1 gives 0, and -3 gives -2 rather than -4.
TEST(MovieInfo, SizesRoundTowardZeroToEven)
{
    const std::vector<std::pair<int, int>> cases{{641, 640}, {640, 640}, {1, 0}, {-3, -2}};
    for (const auto& [given, expected] : cases) {
        std::vector<const char*> outputs{"a.mp4"};
        MuxerParams params = enabledParams(outputs);
        params.video.width = given;
        params.video.height = given;
        auto filled = fill(params);
        EXPECT_EQ(filled->info.width, expected) << given;
        EXPECT_EQ(filled->info.height2, expected) << given;
    }
}

// Only 16-bit samples give format 1. Every other size tried, 8, 24 and 32, gives 3.
TEST(MovieInfo, SampleSizeSelectsFormat)
{
    const std::vector<std::pair<int, int>> cases{{16, 1}, {8, 3}, {24, 3}, {32, 3}};
    for (const auto& [bits, format] : cases) {
        std::vector<const char*> outputs{"a.mp4"};
        MuxerParams params = enabledParams(outputs);
        params.audio.sample_size = bits;
        auto filled = fill(params);
        EXPECT_EQ(filled->info.sampleFormat, format) << bits << " bits";
    }
}

TEST(MovieInfo, NonBgraInputHasItsOwnFormatCode)
{
    std::vector<const char*> outputs{"a.mp4"};
    MuxerParams params = enabledParams(outputs);
    params.video.bgraInput = 0;
    EXPECT_EQ(fill(params)->info.videoFormatCode, 30);
}

// With both streams off, the caller's values are replaced by fixed defaults, such as 352x288 at 25
// and 44100 Hz stereo, and both off flags read 1.
TEST(MovieInfo, DisabledStreamsKeepDefaults)
{
    std::vector<const char*> outputs{"a.mp4"};
    MuxerParams params = enabledParams(outputs);
    params.video.enabled = false;
    params.audio.enabled = false;
    auto filled = fill(params);
    const MovieInfo& i = filled->info;
    EXPECT_EQ(i.videoOff, 1);
    EXPECT_EQ(i.audioOff, 1);
    EXPECT_EQ(i.width, 352);
    EXPECT_EQ(i.height, 288);
    EXPECT_EQ(i.width2, 352);
    EXPECT_EQ(i.height2, 288);
    EXPECT_EQ(i.frameRate, 25);
    EXPECT_EQ(i.videoValueA, 300);
    EXPECT_EQ(i.videoValueB, 2);
    EXPECT_EQ(i.videoValueD, 25);
    EXPECT_EQ(i.videoFormatCode, 0);
    EXPECT_EQ(i.videoFlagC, 1);
    EXPECT_EQ(i.sampleRate, 44100);
    EXPECT_EQ(i.sampleRate2, 44100);
    EXPECT_EQ(i.channels, 2);
    EXPECT_EQ(i.sampleFormat, 1);
    EXPECT_EQ(i.audioValueE, 64);
    // Metadata falls back to kDefaultMetadata instead of staying null.
    ASSERT_NE(i.metadata, nullptr);
    EXPECT_STREQ(i.metadata, muxer::kDefaultMetadata);
}

TEST(MovieInfo, LongestPathThatFitsIsKeptWhole)
{
    // One slash, KX_PATH_SIZE-6 letters and four suffix characters add up to KX_PATH_SIZE-1. That
    // is the longest text that still leaves room for the terminator.
    const std::string path = "/" + std::string(KX_PATH_SIZE - 6, 'p') + ".mp4";
    ASSERT_EQ(path.size(), size_t(KX_PATH_SIZE - 1));
    std::vector<const char*> outputs{path.c_str()};
    EXPECT_EQ(std::string(fill(enabledParams(outputs))->info.path), path);
}

TEST(MovieInfo, PrintsTheCallersAudioFormatOnEveryFill)
{
    std::vector<const char*> outputs{"a.mp4"};
    MuxerParams params = enabledParams(outputs);
    // Audio is disabled here, yet the trace must still show the caller's 22050, 6 and 24 rather
    // than the defaults.
    params.audio = {false, 22050, 6, 24, 0};
    MovieInfo info{};
    testing::internal::CaptureStdout();
    muxer::fill_movieInfo(params, &info);
    const std::string out = testing::internal::GetCapturedStdout();
    delete[] info.metadata;
    // Level, function right-aligned in 30 columns, line number in 3, then an empty line.
    EXPECT_TRUE(std::regex_match(
        out, std::regex("\\[TRACE\\| {16}fill_movieInfo,[ 0-9]{2}[0-9]\\] ~~  Audio Format: "
                        "sample_rate=22050; channels=6; sample_size=24;\n\n")))
        << out;
}

}  // namespace
