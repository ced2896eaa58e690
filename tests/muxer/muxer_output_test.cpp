// Real movies and streams written through the muxer, checked with ffprobe.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media_fixture.h"
#include "mixta/muxer.h"
#include "receiver.h"
#include "start_recorder.h"

namespace {

using muxer_test::Capture;
using muxer_test::Probe;
using muxer_test::StartRecorder;

// The largest difference allowed, in seconds, between the probed duration and the time fed.
constexpr double kDurationTolerance = 0.2;
constexpr int64_t kRunMs = 2000;

// Each test creates a muxer without a central object and fetches the two writers once. The writers
// are reused across repeated start() calls such as the retries in startStream.
class MuxerOutput : public testing::Test {
protected:
    void SetUp() override
    {
        muxer_ = muxer::create_muxer(nullptr);
        muxer_->getWriters(&video_, &audio_);
    }
    void TearDown() override { muxer::destroy_muxer(&muxer_); }

    // `outputs` must outlive the session's start, because the params point into it. Each start
    // report is appended to recorder_ through onStarted, and stdout is captured to keep trace
    // lines out of the log.
    void start(const Capture& capture, std::vector<const char*>& outputs)
    {
        muxer::MuxerParams params = muxer_test::captureParams(capture, outputs);
        params.onStarted = &StartRecorder::onStarted;
        params.user = &recorder_;
        testing::internal::CaptureStdout();
        muxer_->start(params);
        testing::internal::GetCapturedStdout();
    }

    void expectPlayable(const std::string& path, const Capture& capture, double seconds,
                        const std::string& videoCodec = muxer_test::expectedVideoCodec())
    {
        const Probe probe = muxer_test::probe(path);
        ASSERT_TRUE(probe.ok) << path;
        const auto* video = probe.find("video");
        const auto* audio = probe.find("audio");
        ASSERT_NE(video, nullptr) << path;
        ASSERT_NE(audio, nullptr) << path;
        EXPECT_EQ(video->codec, videoCodec) << path;
        EXPECT_EQ(audio->codec, "aac") << path;
        // The encoded size is the caller's size made even, so a capture of 641x481 must probe as
        // 640x480.
        EXPECT_EQ(video->width, capture.width / 2 * 2) << path;
        EXPECT_EQ(video->height, capture.height / 2 * 2) << path;
        EXPECT_NEAR(probe.duration, seconds, kDurationTolerance) << path;
    }

    void startStream(const Capture& capture, const muxer_test::Receiver& receiver);

    muxer::Muxer_Base* muxer_ = nullptr;
    muxer::Writer video_{};
    muxer::Writer audio_{};
    StartRecorder recorder_;
};

struct MovieCase {
    const char* name;
    const char* file;
    int width;
    int height;
};

void PrintTo(const MovieCase& c, std::ostream* out)
{
    *out << c.name;
}

class MovieFile : public MuxerOutput, public testing::WithParamInterface<MovieCase> {};

TEST_P(MovieFile, TwoSecondsPlayBack)
{
    const MovieCase& c = GetParam();
    const std::string path = muxer_test::freshFolder(c.name) + "/" + c.file;
    std::vector<const char*> outputs{path.c_str()};
    Capture capture;
    capture.width = c.width;
    capture.height = c.height;
    start(capture, outputs);
    ASSERT_TRUE(muxer_->isStarted());
    ASSERT_EQ(recorder_.reports.size(), 1u);
    EXPECT_EQ(recorder_.reports[0].code, 0);

    // Feeds 0 to 2000 ms. The last stamps expected are 1960 for video and 1990 for audio, one 40
    // ms frame and one 10 ms block before the end.
    ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 0, kRunMs));
    EXPECT_NEAR(double(muxer_->movieTime()), double(kRunMs), 50.0);
    int64_t lastAudio = 0, lastVideo = 0;
    muxer_->lastTimestamps(&lastAudio, &lastVideo);
    EXPECT_EQ(lastVideo, kRunMs - 40);
    EXPECT_EQ(lastAudio, kRunMs - 10);
    // The file is probed only after stop(), once the muxer no longer reports itself started.
    muxer_->stop();
    EXPECT_FALSE(muxer_->isStarted());
    expectPlayable(path, capture, kRunMs / 1000.0);
}

// An odd caller size is encoded one pixel smaller; the caller's frames keep their own size.
INSTANTIATE_TEST_SUITE_P(Containers, MovieFile,
                         testing::Values(MovieCase{"Mp4", "movie.mp4", 640, 480},
                                         MovieCase{"Avi", "movie.avi", 640, 480},
                                         MovieCase{"Mp4OddSize", "odd.MP4", 641, 481}),
                         [](const testing::TestParamInfo<MovieCase>& info) {
                             return info.param.name;
                         });

// A host may keep sending frames while paused (they are dropped) or stop sending until it
// resumes; either way the half second of the pause leaves the movie.
class PausedMovie : public MuxerOutput, public testing::WithParamInterface<bool> {};

// Pausing at 750 ms and resuming at 1250 ms leaves 750 + 750 = 1500 ms of movie, whether or not
// frames arrive during the pause.
TEST_P(PausedMovie, PausedSpanIsCutOut)
{
    const bool sendWhilePaused = GetParam();
    const std::string path = muxer_test::freshFolder(sendWhilePaused ? "pause-send" : "pause-quiet") +
        "/paused.mp4";
    std::vector<const char*> outputs{path.c_str()};
    Capture capture;
    start(capture, outputs);
    ASSERT_TRUE(muxer_->isStarted());
    ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 0, 750));
    testing::internal::CaptureStdout();
    EXPECT_EQ(muxer_->pause(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(muxer_->isPaused(), 1);
    if (sendWhilePaused)
        ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 750, 1250));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    testing::internal::CaptureStdout();
    EXPECT_EQ(muxer_->resume(), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 1250, kRunMs));
    EXPECT_NEAR(double(muxer_->movieTime()), 1500.0, 60.0);
    muxer_->stop();
    expectPlayable(path, capture, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Producer, PausedMovie, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "SendsWhilePaused" : "QuietWhilePaused";
                         });

TEST_F(MuxerOutput, FramesOfTheWrongSizeAreRejected)
{
    const std::string path = muxer_test::freshFolder("wrong-size") + "/a.mp4";
    std::vector<const char*> outputs{path.c_str()};
    Capture capture;
    start(capture, outputs);
    ASSERT_TRUE(muxer_->isStarted());
    // The frame is four bytes, one BGRA pixel, short of width*height*4, so it must be refused with
    // a negative result. A null frame of size zero is refused the same way.
    std::vector<uint8_t> shortFrame(size_t(capture.width) * capture.height * 4 - 4);
    EXPECT_LT(video_.write(shortFrame.data(), int32_t(shortFrame.size()), 0, video_.context), 0);
    EXPECT_LT(video_.write(nullptr, 0, 0, video_.context), 0);
    // Half a stereo sample frame is ignored, not read past.
    const uint8_t half[2] = {};
    EXPECT_EQ(audio_.write(half, sizeof half, 0, audio_.context), 0);
    muxer_->stop();
}

TEST_F(MuxerOutput, ExtraOutputGetsTheSameMovie)
{
    const std::string folder = muxer_test::freshFolder("extra");
    const std::string primary = folder + "/primary.mp4";
    const std::string extra = folder + "/extra.mp4";
    std::vector<const char*> outputs{primary.c_str(), extra.c_str()};
    Capture capture;
    start(capture, outputs);
    ASSERT_TRUE(muxer_->isStarted());
    ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 0, kRunMs));
    muxer_->stop();
    expectPlayable(primary, capture, kRunMs / 1000.0);
    expectPlayable(extra, capture, kRunMs / 1000.0);
}

// The receiver needs a moment before it listens; a refused connection fails at once.
void MuxerOutput::startStream(const Capture& capture, const muxer_test::Receiver& receiver)
{
    std::vector<const char*> outputs{receiver.url().c_str()};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!muxer_->isStarted() && std::chrono::steady_clock::now() < deadline) {
        start(capture, outputs);
        if (!muxer_->isStarted())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(muxer_->isStarted());
    EXPECT_EQ(recorder_.reports.back().code, 0);
}

TEST_F(MuxerOutput, StreamsToAnRtmpReceiver)
{
    const std::string received = muxer_test::freshFolder("rtmp") + "/received.flv";
    muxer_test::Receiver receiver(received);
    ASSERT_TRUE(receiver.running());
    Capture capture;
    ASSERT_NO_FATAL_FAILURE(startStream(capture, receiver));
    ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 0, kRunMs));
    muxer_->stop();
    // Waits for the receiver to exit so that its file is complete before ffprobe reads it.
    ASSERT_TRUE(receiver.waitForExit(15));
    // The receiver copies the stream without re-encoding. When the expected codec is not h264, the
    // FLV stream carries flv1.
    const std::string codec =
        muxer_test::expectedVideoCodec() == "h264" ? "h264" : "flv1";
    expectPlayable(received, capture, kRunMs / 1000.0, codec);
}

// A stream whose receiver went away must not go on reporting frames as written.
TEST_F(MuxerOutput, LostReceiverFailsEveryLaterWrite)
{
    muxer_test::Receiver receiver(muxer_test::freshFolder("rtmp-lost") + "/received.flv");
    ASSERT_TRUE(receiver.running());
    Capture capture;
    capture.width = 320;
    capture.height = 240;
    ASSERT_NO_FATAL_FAILURE(startStream(capture, receiver));
    ASSERT_TRUE(muxer_test::feed(capture, video_, audio_, 0, 500));
    receiver.kill();

    // Feeds one 40 ms step at a time, up to 300 steps or 12 s of movie, until a write fails after
    // the kill.
    int64_t t = 500;
    bool failed = false;
    for (int frame = 0; frame < 300 && !failed; ++frame, t += 40) {
        failed = !muxer_test::feed(capture, video_, audio_, t, t + 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(failed);
    // A further 400 ms must still fail, so the failure sticks rather than clearing itself.
    EXPECT_FALSE(muxer_test::feed(capture, video_, audio_, t, t + 400));
    muxer_->stop();
    EXPECT_FALSE(muxer_->isStarted());
}

}  // namespace
