/*
 * Checks the file-backed hive store through its free functions: byte-exact round trips,
 * case-insensitive keys that keep their first spelling, default values, subtree deletion, path
 * splitting, and corrupt, oversized or unwritable stores. Per-thread transactions, two processes
 * writing at once and writers killed mid-write are driven through the helpers below, which fork a
 * child, run a body in it and collect its exit code and peak memory. The fixture gives each test
 * its own store folder and names each hive's file so tests can overwrite it directly.
 */
#include "platform/registry.h"

#include "sanitizers.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace reg = platform::registry;
using reg::Hive;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("PICTAVO_REGISTRY_DIR", (dir_.path() + "/store").c_str(), 1); }

    // Each hive lives in its own "<hive name>.hive" file in the store folder; tests write that
    // file to feed the reader crafted or damaged contents.
    std::string hiveFile(Hive hive) const { return dir_.path() + "/store/" + reg::hiveName(hive) + ".hive"; }

    TestDir dir_;
};

// Runs `body` in a child process and returns the child's pid.
template <typename Body>
pid_t spawn(Body body)
{
    // The child runs the body and then _exit ends it, so it never returns into the test and skips
    // exit handlers and stdio buffers copied from the parent; the parent gets the pid at once.
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    return pid;
}

int waitExitCode(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ChildEnd {
    int exitCode;  // -1 when killed
    long peakKilobytes;
};

// Waits for the child for at most `limit`, killing it then.
ChildEnd waitBounded(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child still runs, so this polls every 10 ms; past
    // the deadline the child is killed and reaped by a blocking wait, which also fills usage.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(10000);
    }
    // A killed child is not WIFEXITED and yields -1; ru_maxrss is the child's peak resident size,
    // in kilobytes on Linux.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

long ownPeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The parent's own peak, taken before forking, is the baseline a child's peak is measured
    // against.
    return usage.ru_maxrss;
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST_F(RegistryTest, AnyBytesSurviveInKeysNamesAndValues)
{
    // Empty and blank texts, percent escapes, line breaks, an embedded NUL (the explicit length 10
    // keeps it), bytes that are not UTF-8 and texts shaped like the store's own header, K, V and
    // END lines must all come back unchanged.
    const std::vector<std::string> texts{
        "", " ", "%", "%41", "a b\nc\r\td", std::string("nul\0inside", 10), "\xff\xfe\x80",
        "K x", "V a b", "END", "PICTAVO-REGISTRY 1", "\xe5\x9b\xbe\xe7\x89\x87", "\"quoted\" = [x]"};
    for (size_t i = 0; i < texts.size(); ++i) {
        // The index keeps the keys distinct while the text's first three bytes still put odd bytes
        // into the key; the text itself is the value name and the text plus "!" the value.
        const std::string key = "Software\\k " + std::to_string(i) + texts[i].substr(0, 3);
        ASSERT_TRUE(reg::setValue(Hive::CurrentUser, key, texts[i], texts[i] + "!")) << i;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string key = "Software\\k " + std::to_string(i) + texts[i].substr(0, 3);
        EXPECT_EQ(reg::queryValue(Hive::CurrentUser, key, texts[i]), texts[i] + "!") << i;
    }
    EXPECT_TRUE(reg::storeReadable(Hive::CurrentUser));
}

TEST_F(RegistryTest, KeysMatchIgnoringCaseAndKeepTheirCase)
{
    // Leading and trailing backslashes are dropped, and this first spelling of the key is the one
    // that is kept and listed.
    ASSERT_TRUE(reg::setValue(Hive::ClassesRoot, "\\Pictavo.PNG\\Shell\\", "", "PNG file"));
    ASSERT_TRUE(reg::setValue(Hive::ClassesRoot, "pictavo.png\\shell", "FriendlyAppName", "x"));
    // The same value name in another case overwrites the earlier value with "y" and keeps the
    // earlier spelling.
    ASSERT_TRUE(reg::setValue(Hive::ClassesRoot, "PICTAVO.png\\SHELL", "friendlyappname", "y"));

    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "pictavo.png\\\\shell", ""), "PNG file");
    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "Pictavo.png\\Shell", "FRIENDLYAPPNAME"), "y");
    EXPECT_EQ(reg::subKeys(Hive::ClassesRoot, ""), std::vector<std::string>{"Pictavo.PNG"});
    EXPECT_EQ(reg::subKeys(Hive::ClassesRoot, "pictavo.png"), std::vector<std::string>{"Shell"});
    EXPECT_EQ(reg::valueNames(Hive::ClassesRoot, "pictavo.png\\shell"),
              (std::vector<std::string>{"", "FriendlyAppName"}));
    // Hives are separate stores.
    EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, "Pictavo.png"));
}

TEST_F(RegistryTest, DefaultValueIsDistinctFromAbsence)
{
    // createKey also creates the missing parent, so "a" exists; a new key has no default value
    // until one is set, and an empty default value still counts as one.
    ASSERT_TRUE(reg::createKey(Hive::CurrentUser, "A\\B"));
    EXPECT_TRUE(reg::keyExists(Hive::CurrentUser, "a"));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "A\\B", ""), std::nullopt);
    ASSERT_TRUE(reg::setValue(Hive::CurrentUser, "A\\B", "", ""));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "A\\B", ""), "");
    EXPECT_TRUE(reg::deleteValue(Hive::CurrentUser, "A\\B", ""));
    // deleteValue reports whether something was removed: false for a second delete and for a
    // missing key.
    EXPECT_FALSE(reg::deleteValue(Hive::CurrentUser, "A\\B", ""));
    EXPECT_FALSE(reg::deleteValue(Hive::CurrentUser, "Missing", "x"));
}

TEST_F(RegistryTest, DeleteTreeRemovesTheKeyAndItsDescendantsOnly)
{
    // "a\b!x" and "a\bc" begin with the same characters as "a\b" but lie outside it, while "a\B\e"
    // lies inside it despite the case.
    for (const char* key : {"a\\b", "a\\b\\c\\d", "a\\b!x", "a\\bc", "a\\B\\e"})
        ASSERT_TRUE(reg::setValue(Hive::LocalMachine, key, "v", key));
    EXPECT_TRUE(reg::deleteTree(Hive::LocalMachine, "A\\b"));
    EXPECT_FALSE(reg::keyExists(Hive::LocalMachine, "a\\b"));
    EXPECT_FALSE(reg::keyExists(Hive::LocalMachine, "a\\b\\c"));
    EXPECT_FALSE(reg::keyExists(Hive::LocalMachine, "a\\b\\e"));
    EXPECT_EQ(reg::queryValue(Hive::LocalMachine, "a\\b!x", "v"), "a\\b!x");
    EXPECT_EQ(reg::queryValue(Hive::LocalMachine, "a\\bc", "v"), "a\\bc");
    // Deleting a tree that is already gone returns false; an empty path takes the whole hive and
    // returns true.
    EXPECT_FALSE(reg::deleteTree(Hive::LocalMachine, "a\\b"));
    EXPECT_TRUE(reg::deleteTree(Hive::LocalMachine, ""));
    EXPECT_TRUE(reg::subKeys(Hive::LocalMachine, "").empty());
}

TEST_F(RegistryTest, SplitPathKnowsTheHives)
{
    using Split = std::optional<std::pair<Hive, std::string>>;
    // Full and short hive names are recognised in any case and with either slash; the rest comes
    // back with backslashes and its trailing one kept, and a bare hive gives an empty path.
    EXPECT_EQ(reg::splitPath("HKEY_CLASSES_ROOT\\.jpg\\"), Split({Hive::ClassesRoot, ".jpg\\"}));
    EXPECT_EQ(reg::splitPath("hkcu/Software/Classes"), Split({Hive::CurrentUser, "Software\\Classes"}));
    EXPECT_EQ(reg::splitPath("HKEY_LOCAL_MACHINE"), Split({Hive::LocalMachine, ""}));
    EXPECT_EQ(reg::splitPath("HKEY_USERS\\x"), std::nullopt);
    EXPECT_EQ(reg::splitPath(""), std::nullopt);
}

TEST_F(RegistryTest, UnreadableStoreReadsEmptyIsReportedOnceAndIsKeptAside)
{
    ASSERT_TRUE(reg::setValue(Hive::CurrentUser, "k", "v", "old"));
    // This line's %Zz escape makes the whole file unreadable: reads then see an empty hive rather
    // than the earlier "old" value.
    std::ofstream(hiveFile(Hive::CurrentUser), std::ios::trunc) << "PICTAVO-REGISTRY 1\nK k\nV v %Zz\nEND\n";

    testing::internal::CaptureStderr();
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "k", "v"), std::nullopt);
    EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, "k"));
    EXPECT_FALSE(reg::storeReadable(Hive::CurrentUser));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("unreadable"), std::string::npos);
    // Three reads but one report: the first and last occurrence of "unreadable" must be the same.
    EXPECT_EQ(errors.find("unreadable"), errors.rfind("unreadable")) << errors;

    // The next write starts a new store and keeps the damaged file beside it under the .unreadable
    // suffix.
    ASSERT_TRUE(reg::setValue(Hive::CurrentUser, "k", "v", "new"));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "k", "v"), "new");
    EXPECT_TRUE(reg::storeReadable(Hive::CurrentUser));
    std::ifstream kept(hiveFile(Hive::CurrentUser) + ".unreadable");
    EXPECT_TRUE(kept.good());
}

TEST_F(RegistryTest, TruncatedStoreIsUnreadable)
{
    ASSERT_TRUE(reg::setValue(Hive::CurrentUser, "k", "v", "value"));
    std::ifstream in(hiveFile(Hive::CurrentUser));
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Dropping the last four bytes leaves a file that stops short of its end; stderr is captured
    // only to keep the report out of the test log.
    std::ofstream(hiveFile(Hive::CurrentUser), std::ios::trunc) << whole.substr(0, whole.size() - 4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reg::storeReadable(Hive::CurrentUser));
    testing::internal::GetCapturedStderr();
}

TEST_F(RegistryTest, UnwritableStoreFailsWithoutCrashing)
{
    setenv("PICTAVO_REGISTRY_DIR", "/proc/no-such-place/registry", 1);
    EXPECT_FALSE(reg::setValue(Hive::CurrentUser, "k", "v", "x"));
    EXPECT_FALSE(reg::createKey(Hive::CurrentUser, "k"));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "k", "v"), std::nullopt);
}

TEST_F(RegistryTest, TransactionShowsItsChangesAtOnceAndPublishesThemAtCommit)
{
    // Runs read on a new thread and joins it, so the result shows what a thread outside the
    // transaction sees.
    auto fromOtherThread = [](auto read) {
        decltype(read()) result;
        std::thread([&] { result = read(); }).join();
        return result;
    };
    ASSERT_TRUE(reg::setValue(Hive::ClassesRoot, "Gone", "v", "x"));
    {
        // Within the transaction this thread's reads already see its own writes, while other
        // threads see none of them until commit.
        reg::Transaction transaction;
        EXPECT_TRUE(reg::setValue(Hive::ClassesRoot, "Pictavo.png", "", "PNG file"));
        EXPECT_TRUE(reg::deleteTree(Hive::ClassesRoot, "Gone"));
        EXPECT_FALSE(reg::deleteValue(Hive::ClassesRoot, "Pictavo.png", "absent"));
        {
            reg::Transaction joined;  // joins the outer one: its end publishes nothing yet
            EXPECT_TRUE(reg::setValue(Hive::CurrentUser, "Joined", "", "j"));
        }
        EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "pictavo.png", ""), "PNG file");
        EXPECT_FALSE(reg::keyExists(Hive::ClassesRoot, "Gone"));
        EXPECT_EQ(fromOtherThread([] { return reg::queryValue(Hive::ClassesRoot, "Pictavo.png", ""); }), std::nullopt);
        EXPECT_EQ(fromOtherThread([] { return reg::queryValue(Hive::CurrentUser, "Joined", ""); }), std::nullopt);
        // Written meanwhile by someone else: the commit must keep it.
        EXPECT_TRUE(fromOtherThread([] { return reg::setValue(Hive::ClassesRoot, "Other", "", "o"); }));
        // The commit publishes changes to both hives at once; the checks below expect the other
        // thread's write to survive it and the deleted key to stay gone.
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "Pictavo.png", ""), "PNG file");
    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, "Other", ""), "o");
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "Joined", ""), "j");
    EXPECT_FALSE(reg::keyExists(Hive::ClassesRoot, "Gone"));
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing)
{
    // Two forked writers set 120 values each, odd indices into the shared key and even ones into
    // the writer's own, so a write that overwrote the other process's would show as a missing
    // name.
    constexpr int kWritesEach = 120;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        writers.push_back(spawn([writer] {
            for (int i = 0; i < kWritesEach; ++i) {
                const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
                // Half into a shared key, half into the writer's own key.
                const std::string key = i % 2 ? "Shared" : "Own" + std::to_string(writer);
                if (!reg::setValue(Hive::CurrentUser, key, name, name + "-value"))
                    _exit(1);
            }
        }));
    }
    for (const pid_t pid : writers)
        ASSERT_EQ(waitExitCode(pid), 0);

    for (int writer = 0; writer < 2; ++writer) {
        for (int i = 0; i < kWritesEach; ++i) {
            const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
            const std::string key = i % 2 ? "Shared" : "Own" + std::to_string(writer);
            EXPECT_EQ(reg::queryValue(Hive::CurrentUser, key, name), name + "-value");
        }
    }
    // 60 odd indices from each of the two writers leave 120 names in the shared key.
    EXPECT_EQ(reg::valueNames(Hive::CurrentUser, "Shared").size(), size_t(kWritesEach));
}

TEST_F(RegistryTest, WriterKilledAtAnyMomentLeavesAWholeStore)
{
    constexpr int kKills = 25;
    constexpr int kPadding = 20000;  // a long write widens the window a kill can hit
    // The fixed seed makes the kill delays, 0 to 8 ms, the same on every run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    const std::string padding(kPadding, 'p');

    std::vector<int> roundsOnDisk;
    for (int round = 0; round < kKills; ++round) {
        int started[2];
        // The pipe tells the parent that the first pair of writes is done, so every kill lands
        // after this round's key was written at least once.
        ASSERT_EQ(pipe(started), 0);
        const pid_t writer = spawn([&] {
            for (int i = 0;; ++i) {
                reg::setValue(Hive::CurrentUser, "Killed", "counter", std::to_string(i) + padding);
                reg::setValue(Hive::CurrentUser, "Killed\\Round" + std::to_string(round), "i", std::to_string(i));
                if (i == 0 && write(started[1], "s", 1) != 1)
                    _exit(1);
            }
        });
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        close(started[1]);
        // The kill lands somewhere in the writes that follow the first full round.
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);

        // After every kill the file must parse as a whole, whichever write was cut off.
        ASSERT_TRUE(reg::storeReadable(Hive::CurrentUser)) << "round " << round;
        if (const auto counter = reg::queryValue(Hive::CurrentUser, "Killed", "counter")) {
            // The counter is digits followed by the padding, so the length from the first 'p' must
            // equal kPadding; a partly written value would come up short.
            EXPECT_EQ(counter->size() - counter->find('p'), size_t(kPadding));
        }
        // Records the rounds whose key survived their own kill, checked again at the end after all
        // later writers.
        if (reg::keyExists(Hive::CurrentUser, "Killed\\Round" + std::to_string(round)))
            roundsOnDisk.push_back(round);
    }
    // What reached the store once stays there: no later writer started from an empty store.
    for (const int round : roundsOnDisk)
        EXPECT_TRUE(reg::keyExists(Hive::CurrentUser, "Killed\\Round" + std::to_string(round))) << round;
    EXPECT_FALSE(roundsOnDisk.empty());
}

TEST_F(RegistryTest, HostileKeyPathsMakeAStoreUnreadableAtSmallCost)
{
    std::string manyDeepKeys;  // each key within the bounds, all of them together far past them
    for (int i = 0; i < 64; ++i)
        manyDeepKeys += "K " + std::to_string(i) + repeated("%5C" + std::string(29, 'n'), 499) + "\n";
    const struct {
        const char* what;
        std::string keyLines;
    } cases[] = {
        {"30000 levels", "K a" + repeated("%5Ca", 30000) + "\n"},
        {"a 1 MiB path", "K a" + repeated("%5C" + std::string(2047, 'l'), 500) + "\n"},
        {"64 keys of 500 levels", manyDeepKeys},
    };
    std::filesystem::create_directories(dir_.path() + "/store");
    for (const auto& hostile : cases) {
        // Each file starts with a good root key holding "kept" before the hostile lines, so a
        // reader that kept the good part would still find it.
        std::ofstream(hiveFile(Hive::CurrentUser), std::ios::trunc)
            << "PICTAVO-REGISTRY 1\nK \nV kept x\n" << hostile.keyLines << "END\n";
        const long peakBefore = ownPeakKilobytes();
        const pid_t reader = spawn([] {
            // The child's report goes to /dev/null; it exits 0 only if the store reads as
            // unreadable and even "kept" is gone.
            std::freopen("/dev/null", "w", stderr);
            const bool readsEmpty = !reg::storeReadable(Hive::CurrentUser) &&
                                    !reg::queryValue(Hive::CurrentUser, "", "kept");
            _exit(readsEmpty ? 0 : 1);
        });
        const ChildEnd end = waitBounded(reader, std::chrono::seconds(60));
        EXPECT_EQ(end.exitCode, 0) << hostile.what;
        // Under a sanitizer its own shadow memory decides the peak: not checked there.
        if (!test_support::kUnderSanitizer) {
            // Growth of the child's peak over the parent's must stay under 128 MiB, that is 128 ×
            // 1024 kilobytes.
            EXPECT_LT(end.peakKilobytes - peakBefore, 128 * 1024) << hostile.what;
        }
    }
}

TEST_F(RegistryTest, ChangesPastTheKeyBoundsAreRefusedAndStoreNothing)
{
    // pathOf(3, 2) gives xx\xx\xx: levels names of nameLength letters joined by backslashes.
    auto pathOf = [](int levels, size_t nameLength) {
        std::string path = std::string(nameLength, 'x');
        for (int level = 1; level < levels; ++level)
            path += "\\" + std::string(nameLength, 'x');
        return path;
    };
    // 512 levels are accepted, and 513 are refused by setValue and createKey alike.
    EXPECT_TRUE(reg::setValue(Hive::CurrentUser, pathOf(512, 1), "v", "deepest"));
    EXPECT_FALSE(reg::setValue(Hive::CurrentUser, pathOf(513, 1), "v", "too deep"));
    EXPECT_FALSE(reg::createKey(Hive::CurrentUser, pathOf(513, 1)));
    // "long\" has 5 characters, so these paths are 16384 and 16385 characters long: the first is
    // accepted, the second refused.
    EXPECT_TRUE(reg::setValue(Hive::CurrentUser, "long\\" + std::string(16384 - 5, 'y'), "v", "longest"));
    EXPECT_FALSE(reg::setValue(Hive::CurrentUser, "long\\" + std::string(16384 - 4, 'y'), "v", "too long"));

    // 512 levels of 31 letters hold about 4 MiB of key paths; the bound takes three of them.
    int accepted = 0;
    {
        reg::Transaction transaction;
        // Putting the count in place of the first x gives distinct top-level keys, each 512 levels
        // of 31 letters and 16383 characters; the loop stops at the first refusal, capped at 20.
        while (accepted < 20 && reg::setValue(Hive::CurrentUser, std::to_string(accepted) + pathOf(512, 31).substr(1), "v", "x"))
            ++accepted;
        EXPECT_TRUE(transaction.commit());
    }
    // Counting each level's path, 31, 63, ... up to 16383 characters, one such key holds 4201984
    // characters, so three fit under the total bound and a fourth does not.
    EXPECT_EQ(accepted, 3);

    testing::internal::CaptureStderr();
    const bool readable = reg::storeReadable(Hive::CurrentUser);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(readable) << errors;
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, pathOf(512, 1), "v"), "deepest");
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "long\\" + std::string(16384 - 5, 'y'), "v"), "longest");
    // The refused 513-level key left no level behind, and the refused fourth key not even its
    // first level.
    EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, pathOf(512, 1) + "\\x"));
    EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, "3" + pathOf(1, 30)));
}

TEST_F(RegistryTest, RepeatedValueNamesAndKeysKeepTheLastValueAndStayDeleted)
{
    std::filesystem::create_directories(dir_.path() + "/store");
    // This hand-written store repeats value n, and repeats key Apps in another case with its value
    // Name in yet another case.
    std::ofstream(hiveFile(Hive::CurrentUser), std::ios::trunc) << "PICTAVO-REGISTRY 1\n"
                                                                   "K \nV n 1\nV n 2\n"
                                                                   "K Apps\nV Name first\nV other x\n"
                                                                   "K apps\nV NAME second\n"
                                                                   "END\n";
    testing::internal::CaptureStderr();
    // The later line wins for the value, while the first spellings of both key and value name are
    // kept.
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "", "n"), "2");
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "apps", "name"), "second");
    EXPECT_EQ(reg::valueNames(Hive::CurrentUser, "apps"), (std::vector<std::string>{"Name", "other"}));
    EXPECT_EQ(reg::subKeys(Hive::CurrentUser, ""), std::vector<std::string>{"Apps"});

    EXPECT_TRUE(reg::deleteValue(Hive::CurrentUser, "", "n"));
    EXPECT_TRUE(reg::deleteValue(Hive::CurrentUser, "APPS", "name"));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "", "n"), std::nullopt);
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "apps", "name"), std::nullopt);
    EXPECT_FALSE(reg::deleteValue(Hive::CurrentUser, "", "n"));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "apps", "other"), "x");
    // Duplicates are taken silently: no report and no .unreadable copy.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(hiveFile(Hive::CurrentUser) + ".unreadable"));
}

}  // namespace
