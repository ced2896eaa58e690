/*
 * Exercises bg::Utils helpers and bg::App from outside. The Utils checks cover path pieces, time
 * text, trims, replacements, prefix and suffix tests, split, case and format, random text, file
 * system calls, UTF-8 and wide text conversion, environment variables, a recursive directory walk
 * and showInFolder. Every file test works below a fresh mkdtemp folder. WalkDirTest also checks
 * that the process's current directory is unchanged after each test. Several tests capture stdout
 * or stderr to compare exact diagnostic text.
 */
#include "tessel/utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process_values.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A fresh folder below the test's private TMPDIR.
std::string makeTempDir()
{
    // mkdtemp replaces the six trailing X's in place with a unique suffix, so it needs the
    // writable buffer &pattern[0]; without TMPDIR the folder goes under /tmp.
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/utils-XXXXXX";
    return mkdtemp(&pattern[0]);
}

void writeFile(const std::string& path, const std::string& content)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before anything reads it.
    std::ofstream(path) << content;
}

std::string currentDir()
{
    char buf[4096];
    // Gives an empty text when getcwd fails, for example when the path does not fit the 4096-byte
    // buffer.
    return getcwd(buf, sizeof buf) ? buf : "";
}

class UtilsTest : public testing::Test {
protected:
    bg::Utils utils;
};

TEST_F(UtilsTest, PathPieces)
{
    struct Case {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* dirOf;
    };
    // fileName is the text after the last separator of either kind. baseName cuts at the first
    // dot, so "b.tar.gz" gives "b" and ".hidden" gives "". dirOf keeps the trailing separator and
    // is empty when the path has none.
    const Case cases[] = {
        {"C:\\a\\b.tar.gz", "b.tar.gz", "b", "C:\\a\\"},
        {"/home/u/pic.png", "pic.png", "pic", "/home/u/"},
        {"mixed\\dir/name", "name", "name", "mixed\\dir/"},
        {"plain", "plain", "plain", ""},
        {"dir/", "", "", "dir/"},
        {"/x/.hidden", ".hidden", "", "/x/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils.fileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(utils.baseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(utils.dirOf(c.path), c.dirOf) << c.path;
    }
    // Each run of slashes or backslashes becomes one forward slash, including a leading double
    // backslash.
    EXPECT_EQ(utils.normalizeSeparators("C://a\\\\b/"), "C:/a/b/");
    EXPECT_EQ(utils.normalizeSeparators("\\\\server\\share"), "/server/share");
    EXPECT_EQ(utils.normalizeSeparators(""), "");
}

TEST_F(UtilsTest, TimeTexts)
{
    // "%Y-%m-%d %H:%M:%S" always expands to 19 characters, whatever the current time.
    EXPECT_EQ(std::strlen(utils.timeText("%Y-%m-%d %H:%M:%S")), 19u);
    // Output that does not fit the 63 characters gives an empty text rather than a cut one.
    EXPECT_STREQ(utils.timeText(std::string(70, 'x').c_str()), "");
    EXPECT_STREQ(utils.timeText(nullptr), "");

    // Setting TZ to UTC and calling tzset makes the next conversion fixed: 86400*365 seconds is
    // one year after the epoch, since 1970 has 365 days, giving 1971-01-01 00.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(utils.timeText(static_cast<time_t>(86400 * 365), "%Y-%m-%d %H"), "1971-01-01 00");
    // This overload returns a std::string; a result of 120 characters comes back whole, while one
    // of 130 comes back empty.
    EXPECT_EQ(utils.timeText(0, std::string(120, 'y').c_str()).size(), 120u);
    EXPECT_EQ(utils.timeText(0, std::string(130, 'y').c_str()), "");

    // A 2 ms sleep must add at least 2000 microseconds. Matching time(nullptr) within 5 seconds
    // shows the count starts at the Unix epoch.
    const int64_t before = utils.nowMicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int64_t after = utils.nowMicros();
    EXPECT_GE(after - before, 2000);
    EXPECT_NEAR(static_cast<double>(before) / 1e6, static_cast<double>(std::time(nullptr)), 5.0);
}

// The returned pointer stays valid after another thread formats its own text, because each thread
// writes its own buffer. "main" has no conversions, so the output equals the format.
TEST_F(UtilsTest, TimeTextBufferIsPerThread)
{
    const char* mine = utils.timeText("main");
    std::thread([this] { utils.timeText("other thread"); }).join();
    EXPECT_STREQ(mine, "main");
}

TEST_F(UtilsTest, Trims)
{
    // trim, ltrim and rtrim change a writable array in place and return a pointer into it, which
    // is why arrays are used rather than literals.
    char blanks[] = " \t\r\n text \n\t ";
    EXPECT_STREQ(utils.trim(blanks), "text");
    char left[] = "  left ";
    EXPECT_STREQ(utils.ltrim(left), "left ");
    char right[] = "  right \r\n";
    EXPECT_STREQ(utils.rtrim(right), "  right");
    char all[] = " \t ";
    EXPECT_STREQ(utils.trim(all), "");
    EXPECT_EQ(utils.trim(nullptr), nullptr);
    EXPECT_EQ(utils.trimmed("\n keep inner  space \t"), "keep inner  space");

    char quoted[] = "\"'value'\"";
    EXPECT_STREQ(utils.trimChars(quoted, "\"'"), "value");
    // rtrimChars shortens path in place to "//a/b", and ltrimChars then works on that shortened
    // text.
    char path[] = "//a/b//";
    EXPECT_STREQ(utils.rtrimChars(path, "/"), "//a/b");
    EXPECT_STREQ(utils.ltrimChars(path, "/"), "a/b");
    EXPECT_EQ(utils.trimmedChars("xxaxx", "x"), "a");
    EXPECT_EQ(utils.trimmedChars("xxxx", "x"), "");
    // A null character set leaves the text unchanged.
    EXPECT_EQ(utils.trimmedChars("abc", nullptr), "abc");
}

TEST_F(UtilsTest, Replacements)
{
    // The scan resumes after each inserted text, so "aaa" with "a" to "aa" gives six a's without
    // looping, and an empty pattern returns the input.
    EXPECT_EQ(utils.replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(utils.replaceAll("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(utils.replaceAll("abc", "", "x"), "abc");
    // Rescanning catches occurrences that a replacement creates.
    EXPECT_EQ(utils.replaceRepeated("aaab", "ab", "b"), "b");
    // Trace: "a  b   c" becomes "a b  c" on the first pass and "a b c" on the next, once no double
    // space is left.
    EXPECT_EQ(utils.replaceRepeated("a  b   c", "  ", " "), "a b c");
    // A replacement containing its pattern would never end; it is done once instead.
    EXPECT_EQ(utils.replaceRepeated("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(utils.replaceRepeated("abc", "", "x"), "abc");
}

TEST_F(UtilsTest, PrefixesAndSuffixes)
{
    // The third argument makes the match case-sensitive. A null text, a null prefix, or a text
    // shorter than its suffix or prefix gives false; an empty prefix gives true.
    EXPECT_TRUE(utils.endsWith("X.DLL", ".dll", false));
    EXPECT_FALSE(utils.endsWith("X.DLL", ".dll", true));
    EXPECT_TRUE(utils.endsWith("x.dll", ".dll", true));
    EXPECT_FALSE(utils.endsWith("ll", ".dll", false));
    EXPECT_FALSE(utils.endsWith(nullptr, "", false));
    EXPECT_TRUE(utils.startsWith("HTTP://x", "http://", false));
    EXPECT_FALSE(utils.startsWith("HTTP://x", "http://", true));
    EXPECT_FALSE(utils.startsWith("ht", "http", false));
    EXPECT_FALSE(utils.startsWith("abc", nullptr, true));
    EXPECT_TRUE(utils.startsWith("abc", "", true));
}

TEST_F(UtilsTest, Split)
{
    using Pieces = std::vector<std::string>;
    // The second argument is a set of delimiter characters, and the third keeps empty pieces.
    // Empty input yields no pieces even when empties are kept, and an empty or null delimiter set
    // returns the whole text.
    EXPECT_EQ(utils.split("a,,b", ",", false), (Pieces{"a", "b"}));
    EXPECT_EQ(utils.split("a,,b", ",", true), (Pieces{"a", "", "b"}));
    EXPECT_EQ(utils.split(",a;b,", ",;", false), (Pieces{"a", "b"}));
    EXPECT_EQ(utils.split("a,,,b", ",", true), (Pieces{"a", "", "", "b"}));
    EXPECT_EQ(utils.split("", ",", true), Pieces{});
    EXPECT_EQ(utils.split(",,", ",", false), Pieces{});
    EXPECT_EQ(utils.split("a,b", "", false), (Pieces{"a,b"}));
    EXPECT_EQ(utils.split("a,b", nullptr, false), (Pieces{"a,b"}));
}

TEST_F(UtilsTest, CaseFormatAndRandomText)
{
    // Both convert in place and return the same buffer, so toUpper works on the already lowered
    // text; digits, spaces and punctuation pass unchanged.
    char mixed[] = "MiXeD 1!";
    EXPECT_STREQ(utils.toLower(mixed), "mixed 1!");
    EXPECT_STREQ(utils.toUpper(mixed), "MIXED 1!");
    EXPECT_EQ(utils.toLower(nullptr), nullptr);
    EXPECT_EQ(utils.format("%s-%03d", "n", 7), "n-007");
    // A 5000-character result comes back complete.
    EXPECT_EQ(utils.format("%s", std::string(5000, 'z').c_str()).size(), 5000u);

    // Zero or negative lengths give empty text. Characters come only from digits and ASCII
    // letters. With 62^8 possible texts, two equal draws are practically impossible, so the
    // inequality check is dependable.
    EXPECT_EQ(utils.randomText(0), "");
    EXPECT_EQ(utils.randomText(-3), "");
    const std::string first = utils.randomText(8);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first.find_first_not_of("1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
    EXPECT_NE(utils.randomText(8), first);
}

TEST_F(UtilsTest, DirectoriesAndFiles)
{
    const std::string root = makeTempDir();
    const std::string dir = root + "/made";
    EXPECT_FALSE(utils.dirExists(dir.c_str()));
    // Making an existing directory still returns true. makeDir creates no missing parents, and it
    // fails where a file already has the name.
    EXPECT_TRUE(utils.makeDir(dir.c_str()));
    EXPECT_TRUE(utils.makeDir(dir.c_str()));
    EXPECT_TRUE(utils.dirExists(dir.c_str()));
    EXPECT_FALSE(utils.makeDir((root + "/no/such/parent").c_str()));

    const std::string file = dir + "/data.bin";
    FILE* f = utils.openFile(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("12345", f);
    std::fclose(f);
    EXPECT_EQ(utils.fileSize(file.c_str()), 5);
    const bg::FileStat st = utils.fileStat(file.c_str());
    EXPECT_EQ(st.size, 5);
    EXPECT_TRUE(S_ISREG(st.mode));
    EXPECT_GT(st.modifyTime, 0);
    EXPECT_FALSE(utils.makeDir(file.c_str()));

    // Not empty: kept.
    EXPECT_FALSE(utils.removeDir(dir.c_str()));
    // The second removal returns -1. For the missing file, fileSize gives 0 and fileStat prints
    // one error line and returns zeroed fields.
    EXPECT_EQ(utils.removeFile(file.c_str()), 0);
    EXPECT_EQ(utils.removeFile(file.c_str()), -1);
    EXPECT_EQ(utils.fileSize(file.c_str()), 0);
    CaptureStderr();
    const bg::FileStat missing = utils.fileStat(file.c_str());
    EXPECT_EQ(GetCapturedStderr(), "bg: [Error] _wstat64(..) < 0, path=" + file + "\n");
    EXPECT_EQ(missing.size, 0);
    EXPECT_EQ(missing.mode, 0u);
    EXPECT_TRUE(utils.removeDir(dir.c_str()));
    // Removing a directory that is already gone still returns true.
    EXPECT_TRUE(utils.removeDir(dir.c_str()));

    const char* tmp = std::getenv("TMPDIR");
    // tempDir uses TMPDIR only when it is set and non-empty, otherwise /tmp.
    EXPECT_EQ(utils.tempDir(), tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
}

TEST_F(UtilsTest, WriteTestNeverHarmsAnExistingFile)
{
    const std::string dir = makeTempDir();
    // isWritable proves writability by creating the named file in the folder, and leaves neither a
    // file nor a folder of that name behind.
    EXPECT_TRUE(utils.isWritable(dir.c_str(), "~test_writeable~.tmp"));
    EXPECT_FALSE(utils.dirExists((dir + "/~test_writeable~.tmp").c_str()));
    EXPECT_EQ(access((dir + "/~test_writeable~.tmp").c_str(), F_OK), -1);

    writeFile(dir + "/precious.txt", "keep me");
    // An existing file of that name keeps its content.
    EXPECT_TRUE(utils.isWritable(dir.c_str(), "precious.txt"));
    std::ifstream in(dir + "/precious.txt");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");

    EXPECT_FALSE(utils.isWritable((dir + "/missing").c_str(), "x.tmp"));
    EXPECT_FALSE(utils.isWritable(nullptr, "x.tmp"));
}

TEST_F(UtilsTest, WideTextAndCodePage)
{
    const char* chinese = "\xe6\x8f\x90\xe7\xa4\xba";  // two CJK characters
    EXPECT_EQ(utils.toWide(chinese), std::wstring(L"\u63d0\u793a"));
    EXPECT_EQ(utils.toUtf8(L"\u63d0\u793a"), chinese);
    // A four-byte sequence survives the round trip through wide text unchanged.
    EXPECT_EQ(utils.toUtf8(utils.toWide("a\xf0\x9f\x98\x80z").c_str()), "a\xf0\x9f\x98\x80z");
    // Broken sequences become U+FFFD instead of vanishing or swallowing their neighbours.
    EXPECT_EQ(utils.toWide("a\xff" "b\xe6\x8f"), std::wstring(L"a\ufffdb\ufffd"));
    // Each byte of this sequence gets its own replacement character.
    EXPECT_EQ(utils.toWide("\xc0\xaf"), std::wstring(L"\ufffd\ufffd"));
    // A lone surrogate value is not passed through; it comes back as the replacement character.
    EXPECT_EQ(utils.toUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)).c_str()), "\xef\xbf\xbd");
    EXPECT_EQ(utils.toWide(nullptr), std::wstring());
    // The test locale is plain C or UTF-8; ASCII passes either way.
    EXPECT_EQ(utils.ansiToUtf8("plain.png"), "plain.png");
    EXPECT_EQ(utils.utf8ToAnsi("plain.png"), "plain.png");
    EXPECT_EQ(utils.ansiToUtf8(nullptr), "");
}

TEST_F(UtilsTest, Environment)
{
    // A null value removes the variable, so getEnv then returns null. An empty name or a name
    // containing '=' is refused with -1.
    EXPECT_EQ(utils.setEnv("PICTAVO_UTILS_TEST", "v1"), 0);
    EXPECT_STREQ(utils.getEnv("PICTAVO_UTILS_TEST"), "v1");
    EXPECT_EQ(utils.setEnv("PICTAVO_UTILS_TEST", nullptr), 0);
    EXPECT_EQ(utils.getEnv("PICTAVO_UTILS_TEST"), nullptr);
    EXPECT_EQ(utils.setEnv("", "x"), -1);
    EXPECT_EQ(utils.setEnv("A=B", "x"), -1);

    int target = 0;
    // The pointer stored under a name is read back as the same address.
    utils.setEnvPtr("PICTAVO_UTILS_PTR", &target);
    void* back = nullptr;
    utils.getEnvPtr("PICTAVO_UTILS_PTR", &back);
    EXPECT_EQ(back, &target);
}

// The walk reports every file below the root, prints the tree, and never moves the
// process's current directory, whatever interrupts it.
class WalkDirTest : public UtilsTest {
protected:
    // Builds a.txt, sub/b.txt and sub/deeper/c.txt, plus a link from sub to the root, and records
    // the current directory for TearDown.
    void SetUp() override
    {
        root = makeTempDir();
        mkdir((root + "/sub").c_str(), 0755);
        mkdir((root + "/sub/deeper").c_str(), 0755);
        writeFile(root + "/a.txt", "a");
        writeFile(root + "/sub/b.txt", "b");
        writeFile(root + "/sub/deeper/c.txt", "c");
        // A link back to the root: followed, it would never end.
        symlink(root.c_str(), (root + "/sub/loop").c_str());
        startDir = currentDir();
    }
    // TearDown runs even after failed expectations, so a walk that left the directory changed is
    // caught in every test.
    void TearDown() override { EXPECT_EQ(currentDir(), startDir); }

    // collect appends each reported path to the vector passed as the user pointer; fail throws to
    // interrupt the walk part-way.
    static void collect(void* user, const char* path) { static_cast<std::vector<std::string>*>(user)->push_back(path); }
    static void fail(void*, const char*) { throw std::runtime_error("stop"); }

    std::string root;
    std::string startDir;
};

TEST_F(WalkDirTest, VisitsEveryFileAndPrintsTheTree)
{
    std::vector<std::string> seen;
    CaptureStdout();
    // Returns the number of reported entries: three files plus the link, which is listed as an
    // entry and not descended into. The tree indents four spaces per level and marks folders with
    // a trailing slash.
    EXPECT_EQ(utils.walkDir(root.c_str(), collect, &seen, true), 4);
    EXPECT_EQ(GetCapturedStdout(), "a.txt\n"
                                   "sub/\n"
                                   "    b.txt\n"
                                   "    deeper/\n"
                                   "        c.txt\n"
                                   "    loop\n");
    EXPECT_EQ(seen, (std::vector<std::string>{root + "/a.txt", root + "/sub/b.txt", root + "/sub/deeper/c.txt",
                                              root + "/sub/loop"}));
}

TEST_F(WalkDirTest, InterruptionsLeaveTheCurrentDirectoryAlone)
{
    // The callback's exception passes out of walkDir; TearDown then confirms the directory was put
    // back.
    EXPECT_THROW(utils.walkDir(root.c_str(), fail, nullptr, false), std::runtime_error);

    CaptureStderr();
    // The root cannot be opened, so the walk returns -1 and collect is never called, which is why
    // a null user pointer is fine here.
    EXPECT_EQ(utils.walkDir((root + "/missing").c_str(), collect, nullptr, false), -1);
    EXPECT_EQ(GetCapturedStderr(), "cannot open directory: " + root + "/missing\n");

    // Permission bits do not stop root, so this case runs only for other users. With deeper
    // unreadable, the walk reports a.txt, b.txt and the link, giving 3.
    if (geteuid() != 0) {
        // An unreadable folder is reported and skipped; its siblings are still walked.
        chmod((root + "/sub/deeper").c_str(), 0);
        std::vector<std::string> seen;
        CaptureStderr();
        EXPECT_EQ(utils.walkDir(root.c_str(), collect, &seen, false), 3);
        EXPECT_EQ(GetCapturedStderr(), "cannot open directory: " + root + "/sub/deeper\n");
        chmod((root + "/sub/deeper").c_str(), 0755);
    }
}

// showInFolder hands the normalised path to the desktop through the platform layer; a
// stand-in file manager client on PATH records what it was asked.
TEST_F(UtilsTest, ShowInFolderAsksTheDesktop)
{
    const std::string dir = makeTempDir();
    const std::string record = dir + "/asked.txt";
    const std::string fake = dir + "/dbus-send";
    // The script writes its arguments to a .part file and then renames it, so the poll below never
    // reads a half-written line. Putting dir first on PATH makes this script the one that is
    // found, and PATH is restored right after the call.
    writeFile(fake, "#!/bin/sh\necho \"$@\" > '" + record + ".part' && mv '" + record + ".part' '" + record + "'\n");
    chmod(fake.c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    utils.showInFolder((dir + "//pics\\x.png").c_str());
    setenv("PATH", oldPath.c_str(), 1);

    std::string asked;
    // showInFolder may return before the script has run, so the record is polled up to 500 times,
    // 10 ms apart, about 5 seconds in all.
    for (int i = 0; i < 500 && asked.empty(); ++i) {
        std::ifstream in(record);
        std::getline(in, asked);
        if (asked.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(asked.find("file://" + dir + "/pics/x.png"), std::string::npos) << asked;
}

TEST(AppTest, RecordAndScrambledValues)
{
    // App reads name, folder and file path from processValues, so these are set before it is
    // built.
    bg::processValues().appName = "Pictavo";
    bg::processValues().appDir = "/opt/pictavo/";
    bg::processValues().appFilePath = "/opt/pictavo/Pictavo";
    bg::App app;
    EXPECT_STREQ(app.version(), "");
    app.setVersion("1.0.1");
    app.setReleaseTime("2021.01.18");
    app.setOrganization("example.org");
    app.setDescribe(nullptr);
    EXPECT_STREQ(app.version(), "1.0.1");
    EXPECT_STREQ(app.releaseTime(), "2021.01.18");
    EXPECT_STREQ(app.organization(), "example.org");
    EXPECT_STREQ(app.describe(), "");
    EXPECT_STREQ(app.appName(), "Pictavo");
    EXPECT_STREQ(app.appDir(), "/opt/pictavo/");
    EXPECT_STREQ(app.appFilePath(), "/opt/pictavo/Pictavo");
    EXPECT_STRNE(app.author(), "");

    // Setting a key again replaces its value. With the scramble flag the stored text no longer
    // contains the plain value, and only a read with the flag gives it back. A missing key returns
    // the given default.
    EXPECT_TRUE(app.setValue("plain", bg::Value(7), false));
    EXPECT_TRUE(app.setValue("plain", bg::Value(8), false));
    EXPECT_EQ(app.getValue("plain", bg::Value(), false).data.i, 8);
    EXPECT_TRUE(app.setValue("secret", bg::Value("token"), true));
    EXPECT_STREQ(app.getValue("secret", bg::Value(), true).text, "token");
    const bg::Value raw = app.getValue("secret", bg::Value(), false);
    EXPECT_EQ(std::string(raw.text).find("token"), std::string::npos);
    EXPECT_EQ(app.getValue("missing", bg::Value(3), true).data.i, 3);

    char* text = nullptr;
    size_t size = 0;
    // open_memstream collects print's output in a malloc'd buffer; fclose fixes text and size, and
    // free releases the buffer.
    FILE* f = open_memstream(&text, &size);
    app.print(f);
    std::fclose(f);
    const std::string out(text, size);
    std::free(text);
    // rfind starting at position 0 returns 0 only when the output begins with this block, so this
    // is a prefix check; integer values print as "[i]8".
    EXPECT_EQ(out.rfind("------------ [App] ------------\n"
                        ">> app_name      = Pictavo\n"
                        ">> app_dir       = /opt/pictavo/\n"
                        ">> app_filepath  = /opt/pictavo/Pictavo\n"
                        ">> version       = 1.0.1\n"
                        ">> organization  = example.org\n"
                        ">> release_time  = 2021.01.18\n"
                        ">> describe      = \n"
                        "\n[Data] debug >>\n"
                        "plain  -->  [i]8\n",
                        0),
              0u);
    EXPECT_NE(out.find("---> Filters:\n\n-------------------------------\n\n"), std::string::npos);
}

}  // namespace
