#include "fileassoc_test_env.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

using platform::registry::Hive;
namespace reg = platform::registry;

namespace {

constexpr int kFinishTimeoutMs = 30000;
constexpr qint64 kLifetimeMs = 3000;
constexpr qint64 kCoarseSlackMs = 200;  // a coarse timer may fire 5 % early

QString program()
{
    return qEnvironmentVariable("PICTAVO_BIN_DIR") + "/Fileward";
}

// One Fileward process in its own world.
struct FilewardRun {
    QStringList arguments;
    bool registers;  // whether this command line must lead to a registration
    std::unique_ptr<FilewardWorld> world = std::make_unique<FilewardWorld>();
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QElapsedTimer clock = {};

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PICTAVO_REGISTRY_DIR", world->registryDir());
        env.insert("XDG_DATA_HOME", world->dataHome());
        env.insert("XDG_CONFIG_HOME", world->configHome());
        env.insert("TMPDIR", world->tempDir());
        // No display at all, as when started from an installer or a remote shell.
        for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(display);
        // In sanitizer builds: Qt's offscreen platform never frees its screen, which would turn
        // every exit status into a leak report. Fileward's own code is leak-checked in-process
        // by the logic tests.
        const QString asanOptions = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", (asanOptions.isEmpty() ? "" : asanOptions + ":") + "detect_leaks=0");
        process->setProcessEnvironment(env);
        clock.start();
        process->start(program(), arguments);
    }

    qint64 finish()
    {
        EXPECT_TRUE(process->waitForFinished(kFinishTimeoutMs)) << arguments.join(' ').toStdString();
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_TRUE(process->readAllStandardOutput().isEmpty());
        return elapsed;
    }
};

// All command lines run side by side, so the whole table costs one lifetime.
void runTogether(std::vector<FilewardRun>& runs)
{
    for (FilewardRun& run : runs)
        run.start();
    for (FilewardRun& run : runs) {
        SCOPED_TRACE(run.arguments.join(' ').toStdString());
        const qint64 elapsed = run.finish();
        EXPECT_GE(elapsed, kLifetimeMs - kCoarseSlackMs);
        EXPECT_LT(elapsed, 4 * kLifetimeMs);
    }
}

TEST(FilewardProgram, SwitchesNeedTheExactArgumentsAndTheProgramEndsAfterThreeSeconds)
{
    std::vector<FilewardRun> runs;
    const std::pair<QStringList, bool> table[] = {
        {{"--register"}, true},
        {{"--detection"}, true},
        {{"--detection", ".gif"}, true},  // unknown type: its value is absent, so all register
        {{}, false},
        {{"--register", "extra"}, false},
        {{"--register", "-style", "fusion"}, false},  // options Qt would swallow still count
        {{"--Register"}, false},
        {{"--registerx"}, false},
        {{"--reg"}, false},
        {{"--detection", ".png", ".jpg"}, false},
        {{"--unregister", "x"}, false},
    };
    for (const auto& [arguments, registers] : table)
        runs.push_back(FilewardRun{arguments, registers});
    runTogether(runs);

    for (FilewardRun& run : runs) {
        SCOPED_TRACE(run.arguments.join(' ').toStdString());
        run.world->use();
        if (!run.registers) {
            EXPECT_TRUE(run.world->storeEmpty());
            EXPECT_FALSE(QFile::exists(run.world->desktopFile()));
            continue;
        }
        const std::string viewer = program().section('/', 0, -2).toStdString() + "/Pictavo";
        EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "Pictavo.png\\shell\\open\\command", ""),
                  "\"" + viewer + "\" \"%1\"");
        EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "Software\\Classes\\Pictavo.ico\\DefaultIcon", ""), viewer + ",0");
        EXPECT_TRUE(QFile::exists(run.world->tempDir() + "/form_pbm.ico"));
        EXPECT_TRUE(readText(run.world->desktopFile()).contains("image/png;"));
    }

    // Second round on the same worlds: removal, and a check that finds everything in place.
    FilewardRun& registered = runs[0];
    FilewardRun& checked = runs[1];
    checked.world->use();
    ASSERT_TRUE(reg::deleteValue(Hive::ClassesRoot, "Pictavo.png\\shell\\open", "FriendlyAppName"));
    std::vector<FilewardRun> second;
    second.push_back(FilewardRun{{"--unregister"}, false, std::move(registered.world)});
    second.push_back(FilewardRun{{"--detection"}, false, std::move(checked.world)});
    runTogether(second);

    second[0].world->use();
    EXPECT_FALSE(reg::keyExists(Hive::ClassesRoot, "Pictavo.png"));
    EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, "Software\\Classes\\Pictavo.xpm"));
    EXPECT_TRUE(reg::keyExists(Hive::ClassesRoot, "Pictavo.webp"));
    EXPECT_TRUE(reg::keyExists(Hive::CurrentUser, "Software\\Classes\\Pictavo.webp"));
    EXPECT_FALSE(QFile::exists(second[0].world->desktopFile()));

    // Nothing was registered again, so the deleted value stays deleted.
    second[1].world->use();
    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "Pictavo.png\\shell\\open", "FriendlyAppName"), std::nullopt);
    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "Pictavo.png", ""), "PNG file");
}

}  // namespace
