// The muxer's life cycle and its answers without a running session.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media_fixture.h"
#include "mixta/muxer.h"
#include "start_recorder.h"

namespace {

using muxer_test::StartRecorder;

// Creates a muxer without a central object and destroys it at the end of scope, even when an
// ASSERT leaves the test early.
struct MuxerHolder {
    muxer::Muxer_Base* muxer = muxer::create_muxer(nullptr);
    ~MuxerHolder() { muxer::destroy_muxer(&muxer); }
};

TEST(MuxerWorker, IdleWorkerAnswersZeroAndPrintsNothing)
{
    MuxerHolder holder;
    muxer::Muxer_Base* m = holder.muxer;
    muxer::Writer video{}, audio{};
    // The two streams get different write functions. A second call with two null targets must
    // simply be tolerated.
    m->getWriters(&video, &audio);
    ASSERT_NE(video.write, nullptr);
    ASSERT_NE(audio.write, nullptr);
    EXPECT_NE(video.write, audio.write);
    m->getWriters(nullptr, nullptr);

    // With no session running, pause, resume, both writes and stop all answer 0 and print nothing
    // at all.
    testing::internal::CaptureStdout();
    EXPECT_EQ(m->pause(), 0);
    EXPECT_EQ(m->resume(), 0);
    const uint8_t byte = 0;
    EXPECT_EQ(video.write(&byte, 1, 40, video.context), 0);
    EXPECT_EQ(audio.write(&byte, 1, 50, audio.context), 0);
    m->stop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_FALSE(m->isStarted());
    EXPECT_EQ(m->isPaused(), 0);
    EXPECT_EQ(m->movieTime(), 0);
    // The stamps start at -1 so that the test sees lastTimestamps overwrite them with 0.
    int64_t lastAudio = -1, lastVideo = -1;
    m->lastTimestamps(&lastAudio, &lastVideo);
    EXPECT_EQ(lastAudio, 0);
    EXPECT_EQ(lastVideo, 0);
}

TEST(MuxerWorker, DestroyClearsTheSlotAndIgnoresNullOnes)
{
    // Both a null slot pointer and a slot holding null must be accepted. A destroyed muxer's slot
    // is set to null.
    muxer::destroy_muxer(nullptr);
    muxer::Muxer_Base* empty = nullptr;
    muxer::destroy_muxer(&empty);
    EXPECT_EQ(empty, nullptr);
    muxer::Muxer_Base* m = muxer::create_muxer(nullptr);
    ASSERT_NE(m, nullptr);
    muxer::destroy_muxer(&m);
    EXPECT_EQ(m, nullptr);
}

TEST(MuxerWorker, StartWithoutAnOutputIsIgnored)
{
    const char* none[] = {nullptr};
    const char* one[] = {"never.mp4"};
    struct Case {
        const char* name;
        const char** outputs;
        int32_t count;
    };
    // A count of zero or less, a missing list and a null primary are each ignored silently:
    // nothing is printed, nothing starts and no report is made.
    for (const Case& c : {Case{"no count", one, 0}, Case{"negative count", one, -1},
                          Case{"no list", nullptr, 1}, Case{"null primary", none, 1}}) {
        MuxerHolder holder;
        StartRecorder recorder;
        muxer::MuxerParams params{};
        params.outputs = c.outputs;
        params.outputCount = c.count;
        params.onStarted = &StartRecorder::onStarted;
        params.user = &recorder;
        testing::internal::CaptureStdout();
        holder.muxer->start(params);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_FALSE(holder.muxer->isStarted()) << c.name;
        EXPECT_TRUE(recorder.reports.empty()) << c.name;
    }
}

// A target the record cannot hold whole must not be written to a shortened one.
TEST(MuxerWorker, RefusesWhatTheRecordCannotHold)
{
    const std::string folder = muxer_test::freshFolder("refused");
    const std::string tooLong = folder + "/" + std::string(600, 'x') + ".mp4";
    const std::string primary = folder + "/a.mp4";
    std::vector<const char*> longPath{tooLong.c_str()};
    // Ten copies of one path are given, which is more outputs than the record takes.
    std::vector<const char*> tenOutputs(10, primary.c_str());
    // Each refusal prints an ERROR line first and reports once with a non-zero code and a message.
    // The empty folder afterwards shows that no shortened or partial target was created.
    for (std::vector<const char*>* outputs : {&longPath, &tenOutputs}) {
        MuxerHolder holder;
        StartRecorder recorder;
        muxer::MuxerParams params = muxer_test::captureParams({}, *outputs);
        params.onStarted = &StartRecorder::onStarted;
        params.user = &recorder;
        testing::internal::CaptureStdout();
        holder.muxer->start(params);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("[ERROR|", 0), 0u) << out;
        EXPECT_FALSE(holder.muxer->isStarted());
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_NE(recorder.reports[0].code, 0);
        EXPECT_FALSE(recorder.reports[0].message.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(MuxerWorker, FailingStartReportsTheWritersErrorAndStaysIdle)
{
    const std::string folder = muxer_test::freshFolder("failing");
    // The folder "missing-folder" is never created, so opening the movie fails and the error text
    // from the system appears in the report.
    const std::string unwritable = folder + "/missing-folder/a.mp4";
    const std::string good = folder + "/good.mp4";
    MuxerHolder holder;
    StartRecorder recorder;
    std::vector<const char*> outputs{unwritable.c_str()};
    muxer::MuxerParams params = muxer_test::captureParams({}, outputs);
    params.onStarted = &StartRecorder::onStarted;
    params.user = &recorder;

    testing::internal::CaptureStdout();
    holder.muxer->start(params);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(holder.muxer->isStarted());
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_NE(recorder.reports[0].code, 0);
    EXPECT_NE(recorder.reports[0].message.find("No such file or directory"), std::string::npos)
        << recorder.reports[0].message;
    // "start_call_back" has 15 characters, so 15 spaces pad it to 30 columns.
    EXPECT_NE(out.find("[ERROR|               start_call_back,"), std::string::npos) << out;
    EXPECT_NE(out.find("] ~~  --- start failed : " + recorder.reports[0].message + "\n\n"),
              std::string::npos)
        << out;

    // Still idle: the same worker starts normally afterwards.
    outputs[0] = good.c_str();
    testing::internal::CaptureStdout();
    holder.muxer->start(params);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(holder.muxer->isStarted());
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].code, 0);
    // A successful start reports code 0 with the text "start Success".
    EXPECT_EQ(recorder.reports[1].message, "start Success");
    holder.muxer->stop();
    EXPECT_FALSE(holder.muxer->isStarted());
}

TEST(MuxerWorker, SecondStartWhileRunningIsIgnored)
{
    const std::string folder = muxer_test::freshFolder("second-start");
    const std::string first = folder + "/first.mp4";
    const std::string second = folder + "/second.mp4";
    MuxerHolder holder;
    StartRecorder recorder;
    std::vector<const char*> outputs{first.c_str()};
    muxer::MuxerParams params = muxer_test::captureParams({}, outputs);
    params.onStarted = &StartRecorder::onStarted;
    params.user = &recorder;
    testing::internal::CaptureStdout();
    holder.muxer->start(params);
    outputs[0] = second.c_str();
    // The running session keeps the first target. No second report is made, and the second file is
    // never created.
    holder.muxer->start(params);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(MuxerWorker, PauseAndResumePrintTheirLines)
{
    const std::string folder = muxer_test::freshFolder("pause-lines");
    const std::string path = folder + "/a.mp4";
    MuxerHolder holder;
    std::vector<const char*> outputs{path.c_str()};
    testing::internal::CaptureStdout();
    holder.muxer->start(muxer_test::captureParams({}, outputs));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(holder.muxer->isStarted());

    testing::internal::CaptureStdout();
    EXPECT_EQ(holder.muxer->pause(), 0);
    EXPECT_EQ(holder.muxer->isPaused(), 1);
    EXPECT_EQ(holder.muxer->resume(), 0);
    EXPECT_EQ(holder.muxer->isPaused(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Both lines are printed at ERROR level with the name padded to 30 columns, 25 spaces before
    // "pause" and 24 before "resume".
    const std::string pauseLine = "[ERROR|                         pause,";
    const std::string resumeLine = "[ERROR|                        resume,";
    ASSERT_EQ(out.find(pauseLine), 0u) << out;
    EXPECT_NE(out.find("] ~~  Pause\n" + resumeLine), std::string::npos) << out;
    // The 13 characters are "] ~~  Resume" plus one newline. Unlike the fill trace, these lines
    // end with a single newline.
    EXPECT_EQ(out.substr(out.size() - 13), "] ~~  Resume\n") << out;
}

}  // namespace
