/*
 * Tests bg::Config, a key/value store kept as a text file of a header line followed by "key :
 * value" lines in key order, together with readConfigStream, which parses such text. When the
 * process values enable the registry, the store is kept under a registry key instead.
 * chooseConfigLogDir and configLogDir pick, and then keep, the folder for config and log files.
 * The ConfigTest fixture gives each test an empty folder named after the test and resets the
 * shared process values afterwards, so changes to them do not reach the next test.
 */
#include "tessel/config.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "loader/config/config_dir.h"
#include "loader/config/config_reader.h"
#include "platform/registry.h"
#include "process_values.h"
#include "test_files.h"

namespace {

using test_support::readFile;

// First line of every saved file; expected contents are built by prepending it.
constexpr const char* kHeader = "#Bridge Config (#note)\n";

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode writes the bytes as given, with no line-ending translation.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> dirEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

std::map<std::string, std::string> parse(const std::string& text)
{
    std::map<std::string, std::string> entries;
    // fmemopen lets readConfigStream read the string as if it were a file. EXPECT rather than
    // ASSERT keeps the helper returning the map on failure.
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(in, nullptr);
    EXPECT_TRUE(bg::readConfigStream(in, entries));
    std::fclose(in);
    return entries;
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the test and is wiped and recreated, so leftovers from a
        // previous run cannot affect it. TMPDIR must be set.
        dir_ = std::string(std::getenv("TMPDIR")) + "/" + info->name();
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
        path_ = dir_ + "/Admin.conf";
    }
    void TearDown() override
    {
        // Tests change appName, registry settings and the chosen folder in the shared process
        // values, so they are reset under the same mutex the library uses.
        std::lock_guard<std::mutex> guard(bg::processValuesMutex());
        bg::processValues() = bg::ProcessValues{};
    }

    std::string dir_;
    std::string path_;
};

using Entries = std::map<std::string, std::string>;

struct ReadCase {
    const char* name;
    std::string text;
    Entries expected;
};

// Lines split at the first ':' with both sides trimmed, so "  a:b:c  " gives a → "b:c". Lines with
// no ':' and lines starting with '#' are dropped, the first duplicate wins, and "\r" and tabs are
// trimmed. '#' starts a comment only as the very first byte. In the long case the first piece
// holds 102399 characters: the 6 of "big : " and 102393 x's. The remaining x's contain no ':' and
// add no entry.
TEST(ConfigReaderTest, ReadingRules)
{
    const std::string longValue(150000, 'x');
    const std::vector<ReadCase> cases = {
        {"mixed", "#x\nLogLevel : 5\n  a:b:c  \nnokey\n", {{"LogLevel", "5"}, {"a", "b:c"}}},
        {"duplicate keeps first", "k : 1\nk : 2\n", {{"k", "1"}}},
        {"crlf and no final newline", "a : 1\r\nb\t:\t2 \r\nc: 3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"key without value", "empty :\n: novalue\n   \n", {{"empty", ""}, {"", "novalue"}}},
        {"comment only when first", "  #k : v\n#c : d\n", {{"#k", "v"}}},
        {"binary junk", std::string("\x01\xff:\xfe\n\0zz : 1\nok : 2\n", sizeof "\x01\xff:\xfe\n\0zz : 1\nok : 2\n" - 1), {{"\x01\xff", "\xfe"}, {"ok", "2"}}},
        // A line longer than the read buffer is taken in pieces; the lines around it survive.
        {"long line", "before : 1\nbig : " + longValue + "\nafter : 2\n",
         {{"before", "1"}, {"big", std::string(102399 - 6, 'x')}, {"after", "2"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text), c.expected) << c.name;
}

TEST_F(ConfigTest, SetSavesOnceAndWritesTheFormat)
{
    bg::Config config(path_.c_str());
    EXPECT_TRUE(config.empty());
    // Setting an unchanged value still succeeds.
    EXPECT_TRUE(config.set("k", "v"));
    EXPECT_TRUE(config.set("k", "v"));
    EXPECT_TRUE(config.set("a", "x : y"));
    ASSERT_TRUE(config.save());
    // Keys come out sorted, so "a" precedes "k". A value may contain " : " because only the first
    // colon splits.
    EXPECT_EQ(readFile(path_), std::string(kHeader) + "a : x : y\nk : v\n");

    // Nothing changed since: no write at all.
    std::remove(path_.c_str());
    EXPECT_TRUE(config.set("k", "v"));
    EXPECT_TRUE(config.save());
    // Nothing changed since the last save, so save writes nothing and the removed file stays
    // absent. The real change that follows makes save write again.
    EXPECT_FALSE(exists(path_));
    EXPECT_TRUE(config.set("k", "w"));
    EXPECT_TRUE(config.save());
    EXPECT_EQ(bg::Config(path_.c_str()).get("k", "none"), std::string("w"));
}

TEST_F(ConfigTest, OperationsOnAStore)
{
    writeFile(path_, std::string(kHeader) + "b : abcdef\na : 1\ndebug : quorbindle\n");
    bg::Config config(path_.c_str());
    EXPECT_EQ(config.count(), 3);
    // isDebug holds only while "debug" equals the code word exactly; the case change below turns
    // it off.
    EXPECT_TRUE(config.isDebug());
    EXPECT_STREQ(config.filePath(), path_.c_str());

    char out[4] = {'?', '?', '?', '?'};
    // A 4-byte buffer gets three characters plus the terminator.
    EXPECT_TRUE(config.get("b", out, sizeof out));
    EXPECT_STREQ(out, "abc");
    EXPECT_FALSE(config.get("zz", out, sizeof out));

    const char* def = "2";
    // A missing key returns the caller's default pointer itself. getOrInit stores a copy of it,
    // which later gets return.
    EXPECT_EQ(config.get("LogLevel", def), def);
    EXPECT_EQ(config.getOrInit("LogLevel", def), def);
    EXPECT_STREQ(config.get("LogLevel", "none"), "2");
    EXPECT_NE(config.get("LogLevel", "none"), def);  // the store's own copy

    // A null value removes the key and still reports success, so the erase that follows finds
    // nothing.
    EXPECT_TRUE(config.set("a", nullptr));
    EXPECT_FALSE(config.has("a"));
    EXPECT_FALSE(config.erase("a"));
    EXPECT_TRUE(config.erase("b"));

    std::vector<std::string> seen;
    // travel passes each key, its value and the user pointer in key order, and "LogLevel" sorts
    // before "debug" by byte value.
    config.travel([](const char* k, const char* v, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(k) + "=" + v);
    }, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"LogLevel=2", "debug=quorbindle"}));

    EXPECT_TRUE(config.set("debug", "Quorbindle"));
    EXPECT_FALSE(config.isDebug());

    // Null keys fail like missing keys instead of throwing out of the library.
    EXPECT_FALSE(config.set(nullptr, "v"));
    EXPECT_FALSE(config.has(nullptr));
    EXPECT_EQ(config.get(nullptr, def), def);

    config.clear();
    EXPECT_TRUE(config.empty());
    // create(nullptr) makes a store with an empty path; destroy frees it and clears the caller's
    // pointer.
    bg::Abstract_Config* made = config.create(nullptr);
    EXPECT_STREQ(made->filePath(), "");
    config.destroy(&made);
    EXPECT_EQ(made, nullptr);
}

TEST_F(ConfigTest, DestructorSavesChanges)
{
    {
        bg::Config config(path_.c_str());
        config.set("wheelIsZoom", "true");
    }
    // The destructor saved the pending change without an explicit save.
    EXPECT_EQ(readFile(path_), std::string(kHeader) + "wheelIsZoom : true\n");
}

// A remembered folder name with a line break must not smuggle entries (such as the debug
// code word) into the file that the next start obeys.
TEST_F(ConfigTest, LineBreaksAreRefusedAndStoreNothing)
{
    const std::string old = std::string(kHeader) + "last_path : /pictures\n";
    writeFile(path_, old);
    struct Case {
        const char* key;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"last_path", "/tmp/x\ndebug : quorbindle"},
        {"last_path", "/tmp/x\rdebug : quorbindle"},
        {"last_path", "\n"},
        {"debug : quorbindle\nlast_path", "/tmp"},
        {"new\r", "v"},
    };
    {
        bg::Config config(path_.c_str());
        for (const Case& c : cases) {
            // Either '\n' or '\r', in the key or in the value, is refused, and the stored value is
            // kept.
            EXPECT_FALSE(config.set(c.key, c.value)) << c.key << " = " << c.value;
        }
        // An absent key is not initialised with such a value either.
        EXPECT_STREQ(config.getOrInit("fresh", "a\nb"), "a\nb");
        EXPECT_FALSE(config.has("fresh"));
        EXPECT_STREQ(config.get("last_path", ""), "/pictures");
        EXPECT_EQ(config.count(), 1);
        EXPECT_TRUE(config.save());
    }
    // With every change refused, the save leaves the file byte for byte as it was.
    EXPECT_EQ(readFile(path_), old);
    EXPECT_FALSE(bg::Config(path_.c_str()).isDebug());
}

TEST_F(ConfigTest, FailedSaveLeavesTheOldFileAndStaysUnsaved)
{
    const std::string old = std::string(kHeader) + "keep : me\n";
    writeFile(path_, old);
    bg::Config config(path_.c_str());
    // 4096 bytes makes the file far larger than the 64-byte limit set below.
    config.set("big", std::string(4096, 'v').c_str());

    // A file size limit makes the write fail part-way, as a full disk would.
    struct sigaction ignore {}, previous {};
    // With SIGXFSZ ignored, the over-limit write fails with an error instead of ending the
    // process.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = 64;
    // The limit applies to the whole test process, so it is restored right after the save.
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool ok = config.save();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(path_), old);
    // The old file is intact and no other file is left beside it.
    EXPECT_EQ(dirEntries(dir_), std::vector<std::string>{"Admin.conf"});

    // Still unsaved: the next save writes.
    EXPECT_TRUE(config.save());
    // The failed save left the store marked unsaved, so this save writes all 4096 characters.
    EXPECT_EQ(parse(readFile(path_)).at("big").size(), 4096u);
    EXPECT_EQ(dirEntries(dir_), std::vector<std::string>{"Admin.conf"});
}

TEST_F(ConfigTest, SaveKeepsPermissionsAndFollowsLinks)
{
    const std::string target = dir_ + "/real.conf";
    writeFile(target, std::string(kHeader) + "a : 1\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // Admin.conf is a link to real.conf, whose mode is 0600.
    ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
    {
        bg::Config config(path_.c_str());
        config.set("a", "2");
        ASSERT_TRUE(config.save());
    }
    struct stat st {};
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
    // After the save the path is still a link, and the target keeps mode 0600 and holds the new
    // content.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(target), std::string(kHeader) + "a : 2\n");
}

TEST_F(ConfigTest, UnwritableLocationIsReportedNotThrown)
{
    // The parent folder does not exist: save reports failure, and the value stays in memory.
    bg::Config config((dir_ + "/missing/Admin.conf").c_str());
    config.set("k", "v");
    EXPECT_FALSE(config.save());
    EXPECT_STREQ(config.get("k", ""), "v");
}

TEST_F(ConfigTest, ConcurrentUseKeepsEveryKey)
{
    // 4 threads × 300 keys plus "shared" makes 1201 entries. Saves every 50 steps run concurrently
    // with the other threads' sets.
    constexpr int kThreads = 4;
    constexpr int kKeys = 300;
    {
        bg::Config config(path_.c_str());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&config, t] {
                char out[32];
                for (int i = 0; i < kKeys; ++i) {
                    const std::string key = "t" + std::to_string(t) + "k" + std::to_string(i);
                    config.set(key.c_str(), std::to_string(i).c_str());
                    config.getOrInit("shared", "init");
                    config.get(key.c_str(), out, sizeof out);
                    config.has("shared");
                    if (i % 50 == 0)
                        config.save();
                }
            });
        }
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(config.count(), kThreads * kKeys + 1);
    }
    // Written by the store's destructor at the end of the block above.
    const Entries stored = parse(readFile(path_));
    EXPECT_EQ(stored.size(), static_cast<size_t>(kThreads * kKeys + 1));
    EXPECT_EQ(stored.at("t3k299"), "299");
    EXPECT_EQ(stored.at("shared"), "init");
}

TEST_F(ConfigTest, RegistryModeKeepsValuesOutOfTheFile)
{
    {
        std::lock_guard<std::mutex> guard(bg::processValuesMutex());
        bg::processValues().appName = "Pictavo";
        // With appName set and the registry enabled, the store uses Software\<app>\<instance>, the
        // instance name coming from the file name. deleteTree removes values left by earlier runs.
        bg::processValues().regEditEnabled = true;
    }
    platform::registry::deleteTree(platform::registry::Hive::CurrentUser, "Software\\Pictavo");
    writeFile(path_, std::string(kHeader) + "fromFile : 1\n");
    {
        // The doubled slash does not change the instance name, which stays Admin.
        bg::Config config((dir_ + "//Admin.conf").c_str());
        EXPECT_EQ(config.registryKey(), "Software\\Pictavo\\Admin");
        EXPECT_EQ(config.count(), 0);  // the file is not read

        ::testing::internal::CaptureStderr();
        // The key does not exist yet, so the lookup fails and reports on standard error.
        EXPECT_FALSE(config.has("wheelIsZoom"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[bg] Error: RegOpenKeyExA() can't open path='Software\\Pictavo\\Admin'\n");

        EXPECT_TRUE(config.set("wheelIsZoom", "true"));
        EXPECT_TRUE(config.set("aerial_view", "false"));
        // set writes through without caching, while get caches what it reads, so count goes from 0
        // to 1.
        EXPECT_EQ(config.count(), 0);  // only values read are cached
        EXPECT_STREQ(config.get("wheelIsZoom", "none"), "true");
        EXPECT_EQ(config.count(), 1);
        EXPECT_STREQ(config.getOrInit("isLongImage", "0"), "0");
        EXPECT_STREQ(config.get("isLongImage", "none"), "0");

        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(config.has("absent"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[bg] Error: RegQueryValueExA() can't read key='absent'\n");

        EXPECT_TRUE(config.erase("aerial_view"));
        ::testing::internal::CaptureStderr();
        // The value is already gone, so the second erase fails and reports it.
        EXPECT_FALSE(config.erase("aerial_view"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[bg] Error: RegDeleteValueA() can't delete key='aerial_view'\n");
        EXPECT_TRUE(config.save());
    }
    // In registry mode the file is neither read nor written.
    EXPECT_EQ(readFile(path_), std::string(kHeader) + "fromFile : 1\n");

    {
        std::lock_guard<std::mutex> guard(bg::processValuesMutex());
        // Slashes become backslashes, the doubled one collapses, and the instance name is
        // appended.
        bg::processValues().regEditPath = "Software/Maker//Product";
    }
    bg::Config other((dir_ + "/Vellum.conf").c_str());
    EXPECT_EQ(other.registryKey(), "Software\\Maker\\Product\\Vellum");
    ::testing::internal::CaptureStderr();
    // The value exists only under Admin's key, so the default comes back. The captured error text
    // is discarded to keep the output quiet.
    EXPECT_STREQ(other.get("wheelIsZoom", "none"), "none");  // another instance, another key
    ::testing::internal::GetCapturedStderr();
}

class ConfigDirTest : public ConfigTest {
protected:
    // Requests a folder by writing it to the process values under their mutex; stored() reads back
    // what was finally recorded there.
    void ask(const std::string& dir)
    {
        std::lock_guard<std::mutex> guard(bg::processValuesMutex());
        bg::processValues().configLogDir = dir;
    }
    std::string stored()
    {
        std::lock_guard<std::mutex> guard(bg::processValuesMutex());
        return bg::processValues().configLogDir;
    }
};

TEST_F(ConfigDirTest, RequestedDirectoryComesFirst)
{
    // The doubled slash is normalised and the missing folder is created without any message. The
    // probe file used to test writability is removed afterwards.
    const std::string asked = dir_ + "//requested";  // created, one level
    ask(asked);
    ::testing::internal::CaptureStderr();
    const std::string chosen = bg::chooseConfigLogDir("Pictavo");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(chosen, dir_ + "/requested");
    EXPECT_EQ(stored(), chosen);
    EXPECT_TRUE(exists(chosen));
    EXPECT_FALSE(exists(chosen + "/~test_writeable~.tmp"));
}

TEST_F(ConfigDirTest, UnusableRequestFallsBackToTheFirstCandidate)
{
    // Below a regular file nothing can be created, even by root.
    writeFile(dir_ + "/file", "x");
    const std::string asked = dir_ + "/file/conf";
    ask(asked);
    // The fallback is the application's folder below $XDG_CONFIG_HOME, which must be set in the
    // environment.
    const std::string expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Pictavo";

    ::testing::internal::CaptureStderr();
    const std::string chosen = bg::chooseConfigLogDir("Pictavo");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(chosen, expected);
    // The message is compared verbatim, including its non-ASCII comma.
    EXPECT_EQ(err, "[Admin] dir='" + asked + "'，can't writeable...\n[Bridge] config dir = " + expected + "\n");
    EXPECT_EQ(stored(), expected);
}

TEST_F(ConfigDirTest, WithoutRequestPrintsTheHintAndSkipsBrokenCandidates)
{
    ask("");
    const std::string xdg = std::getenv("XDG_CONFIG_HOME");
    // Make the first candidate impossible: a regular file where the directory would be.
    std::system(("rm -rf '" + xdg + "/Pictavo'").c_str());
    writeFile(xdg + "/Pictavo", "not a directory");

    ::testing::internal::CaptureStderr();
    const std::string chosen = bg::chooseConfigLogDir("Pictavo");
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::remove((xdg + "/Pictavo").c_str());

    // rfind at position 0 is a starts-with check: with no request, the hint is the first thing
    // printed.
    EXPECT_EQ(err.rfind("[Admin] bg::SetConfigLogDir(\"my-config-dir\") can redirect Config&Log dir\n", 0), 0u);
    EXPECT_NE(err.find("\n\n[Bridge Error] can't mkdir:  " + xdg + "/Pictavo\n\n"), std::string::npos);
    EXPECT_NE(err.find("[Bridge] config dir = " + chosen + "\n"), std::string::npos);
    EXPECT_NE(chosen, xdg + "/Pictavo");
    EXPECT_FALSE(chosen.empty());
    // Whichever candidate wins, it still ends with a slash and the application name.
    EXPECT_EQ(chosen.substr(chosen.size() - 8), "/Pictavo");
}

TEST_F(ConfigDirTest, ChoiceIsKeptForTheProcess)
{
    ask(dir_ + "/first");
    // configLogDir keeps its first choice for the process, so the later request is ignored.
    const std::string first = bg::configLogDir("Pictavo");
    ask(dir_ + "/second");
    EXPECT_EQ(bg::configLogDir("Pictavo"), first);
    EXPECT_EQ(first, dir_ + "/first");
}

}  // namespace
