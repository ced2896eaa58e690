// Producers write audio and video on their own threads while the controlling thread pauses,
// resumes and reads the last timestamps (built for ThreadSanitizer runs as well).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media_fixture.h"
#include "mixta/muxer.h"

namespace {

TEST(MuxerThreads, ProducersOnTheirOwnThreadsMakeOnePlayableMovie)
{
    const std::string path = muxer_test::freshFolder("threads") + "/threads.mp4";
    std::vector<const char*> outputs{path.c_str()};
    muxer_test::Capture capture;
    capture.width = 320;
    capture.height = 240;
    muxer::Muxer_Base* m = muxer::create_muxer(nullptr);
    muxer::Writer video{}, audio{};
    m->getWriters(&video, &audio);
    testing::internal::CaptureStdout();
    m->start(muxer_test::captureParams(capture, outputs));
    ASSERT_TRUE(m->isStarted());

    std::atomic<bool> videoOk{false}, audioOk{false};
    std::thread videoThread([&] { videoOk = muxer_test::feedVideo(capture, video, 0, 2000); });
    std::thread audioThread([&] { audioOk = muxer_test::feedAudio(capture, audio, 0, 2000); });
    for (int i = 0; i < 20; ++i) {
        int64_t lastAudio = 0, lastVideo = 0;
        m->lastTimestamps(&lastAudio, &lastVideo);
        EXPECT_GE(lastAudio, 0);
        EXPECT_GE(lastVideo, 0);
        m->movieTime();
        m->pause();
        m->isPaused();
        m->resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // spread over the run
    }
    videoThread.join();
    audioThread.join();
    m->stop();
    testing::internal::GetCapturedStdout();
    muxer::destroy_muxer(&m);
    EXPECT_TRUE(videoOk);
    EXPECT_TRUE(audioOk);

    const muxer_test::Probe probe = muxer_test::probe(path);
    ASSERT_TRUE(probe.ok);
    ASSERT_NE(probe.find("video"), nullptr);
    ASSERT_NE(probe.find("audio"), nullptr);
    // Frames dropped during the short pauses only shorten the movie.
    EXPECT_GT(probe.duration, 0.5);
    EXPECT_LE(probe.duration, 2.2);
}

}  // namespace
