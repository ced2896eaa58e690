// The bridge's life cycle as a program sees it: a host in a child process starts the bridge,
// loads the fixture modules from its application folder, routes messages and tears down; the
// tests read its answers, its standard error and the log, trace and configuration files.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/child_process.h"
#include "test_files.h"

namespace {

using testing_support::ChildResult;
using test_support::readFile;
using testing_support::runChild;

// Folder holding the host program and the fixture module libraries; the lifecycle runs use it as
// the child's current directory.
const std::string kAppDir = BRIDGE_APP_DIR;
// Folder used as the current directory for the planted run, so libraries found there compete with
// those in the application folder.
const std::string kPlantedDir = BRIDGE_PLANTED_DIR;
const std::string kHost = kAppDir + "/bridge_host";

// Splits the host's standard output into key/value pairs at the first '=' of each line, so
// "echo=a=b" gives key "echo" and value "a=b". Lines without '=' are skipped, and a repeated key
// keeps its last value.
std::map<std::string, std::string> answers(const std::string& out)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return values;
}

// Builds "<TMPDIR or /tmp>/<stem>XXXXXX" and lets mkdtemp replace the six X's, so each call gets a
// new, empty directory and no run sees files left by an earlier one. An empty TMPDIR counts as
// unset.
std::string makeTempDir(const std::string& stem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/" + stem + "XXXXXX";
    return mkdtemp(pattern.data());
}

// The one file in `dir` whose name starts with `prefix` and ends with `suffix` ("" if none).
std::string findFile(const std::string& dir, const std::string& prefix, const std::string& suffix)
{
    // Every matching entry overwrites `found`, so with several matches the last one readdir
    // returns wins. The size check comes before the compare so that `name.size() - suffix.size()`
    // cannot wrap for a name shorter than the suffix.
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                found = dir + "/" + name;
            }
        }
        closedir(d);
    }
    return found;
}

// The next search starts one character after the previous hit, not after its end, so overlapping
// hits count: "aa" occurs twice in "aaa".
int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

// Each needle occurs in `text`, after the previous one.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& needles)
{
    // Each search starts just past the end of the previous match, so one occurrence can satisfy
    // only one needle. The loader test relies on this when it needs two separate "[Alpha] start"
    // lines. On failure the whole text is printed, to show what was there instead.
    std::size_t from = 0;
    for (const std::string& needle : needles) {
        const auto at = text.find(needle, from);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "'" << needle << "' missing or out of order in:\n" << text;
        }
        from = at + needle.size();
    }
    return ::testing::AssertionSuccess();
}

// Every test gets two fresh directories. The first is the bridge's config and log base. The second
// is only passed on to the host, and the restart test checks that nothing is written below it.
class BridgeLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        configDir = makeTempDir("bridge-conf");
        laterDir = makeTempDir("bridge-later");
    }

    // Each TEST_F starts its own child process, so tests share no bridge state and may run in any
    // order. The third argument is the child's current directory.
    ChildResult runLifecycle() { return runChild(kHost, {"lifecycle", configDir, laterDir}, kAppDir); }

    // The log file name only has a fixed prefix and extension, so the file is looked up rather
    // than named.
    std::string adminLog() { return readFile(findFile(configDir + "/log", "Admin", ".log")); }

    std::string configDir;
    std::string laterDir;
};

// Values are compared as text. A key the host never printed reads as "" through operator[] and
// fails rather than crashing.
TEST_F(BridgeLifecycle, HostSeesStartupLoadingAndRouting)
{
    const ChildResult run = runLifecycle();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto v = answers(run.out);

    EXPECT_EQ(v["load_before_init"], "-1");
    EXPECT_EQ(v["start_before_init"], "0");
    EXPECT_EQ(v["init"], "0");
    EXPECT_EQ(v["init_again"], "0");
    EXPECT_EQ(v["same_admin"], "1");
    EXPECT_EQ(v["instances_after_init"], "1");
    EXPECT_EQ(v["env_cd"], "1");
    EXPECT_EQ(v["from_env"], "0");
    EXPECT_EQ(v["from_env_same"], "1");
    EXPECT_EQ(v["bgerror_id"], "1");
    EXPECT_EQ(v["bgerror"], "disk full user=ok");

    // Alpha and Beta (the upper-case suffix counts); every broken module is skipped.
    EXPECT_EQ(v["loaded"], "2");
    // Three instances: Admin plus the two loaded modules, matching the instance list in the
    // debug-level test.
    EXPECT_EQ(v["instances"], "3");
    // The answer text carries the value's type tag, the receiving module, the message text and the
    // sender's name. Admin is the sender when the host sends directly.
    EXPECT_EQ(v["echo"], "[str]Alpha got 'hello' from Admin");
    // Alpha forwards the message on, so Beta sees Alpha, not Admin, as the sender.
    EXPECT_EQ(v["relay"], "[str]Beta got 'via alpha' from Alpha");
    // A send to an unregistered name gives a value whose text is "0:" followed by the error
    // message, compared verbatim.
    EXPECT_EQ(v["unknown"], "0:Module not exsit");
    EXPECT_EQ(v["get_instance"], "1");
    EXPECT_EQ(v["admin_ping"], "1");
    EXPECT_EQ(v["admin_quit_param"], "1");
    EXPECT_EQ(v["filter_first"], "1");
    EXPECT_EQ(v["filter_query"], "1");
    EXPECT_EQ(v["filter_runs"], "1");
    EXPECT_EQ(v["start_modules"], "1");

    EXPECT_EQ(v["cd_after"], "1");
    // The same lookup as `from_env` is made again after teardown, and it now answers -2 instead of
    // 0.
    EXPECT_EQ(v["from_env_after"], "-2");
}

TEST_F(BridgeLifecycle, LoaderReportsEachBrokenModule)
{
    const ChildResult run = runLifecycle();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each inOrder call searches from the start of the text, so separate calls constrain only the
    // order of their own needles.
    const std::string& err = run.err;

    EXPECT_TRUE(inOrder(err, {"\n[Admin] ::init @==@\n", "[Admin] ::init OK\n"}));
    EXPECT_TRUE(inOrder(err, {"resolve func failed\n", "err msg: libray err: "}));
    // The failing module's uninit runs exactly once; a second call would print "call 2".
    EXPECT_EQ(countOf(err, "[Failing] uninit call 1"), 1);
    EXPECT_EQ(countOf(err, "[Failing] uninit call 2"), 0);
    EXPECT_TRUE(inOrder(err, {"[Error - load lib] main.exe is 'release', module 'Debug' is 'debug'\n"}));
    EXPECT_TRUE(inOrder(err, {"loadLibrary failed: " + kAppDir + "/Broken.dll\n", "err msg: libray err: "}));
    // A library of the wrong suffix is passed over without a word.
    EXPECT_EQ(countOf(err, "[Suffix]"), 0);
    EXPECT_EQ(countOf(err, "Suffix.so"), 0);

    // Started once by LoadModule and once more by StartModules, in name order.
    EXPECT_TRUE(inOrder(err, {"======== init extend modules ======\n", "[Alpha] start\n", "[Beta] start\n",
                              "===================================\n\n", "======== init extend modules ======\n",
                              "[Alpha] start\n", "[Beta] start\n"}));
    EXPECT_EQ(countOf(err, "process id=99"), 0);
    // Sending to the unknown name Nobody is reported by Admin on standard error.
    EXPECT_TRUE(inOrder(err, {"=== Admin: module (Nobody) not exist !! ERROR !\n"}));
    EXPECT_TRUE(inOrder(err, {"[Admin] :: process() : from=Admin, msg=ping \n"}));
    // Alpha handles id 2 from Admin before Beta handles id 1 from Alpha, as in the relay.
    EXPECT_TRUE(inOrder(err, {"[Alpha] process id=2 from=Admin\n", "[Beta] process id=1 from=Alpha\n"}));

    // Modules are stopped while their services still exist, Alpha before Beta.
    EXPECT_TRUE(inOrder(err, {"--- teardown ---\n", "[Alpha] uninit call 1 logger=set", "[Beta] uninit call 1 logger=set"}));
}

TEST_F(BridgeLifecycle, TeardownLogsInOrderAndConfigGainsLogSettings)
{
    const ChildResult run = runLifecycle();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Log lines carry a numeric field left-aligned in five columns, then the function name padded
    // to twenty columns, then ":  " and the quoted message. For example, "358" becomes "358  " and
    // "uninit" is followed by 14 spaces. A longer name such as abortThreadAndChannel is not cut
    // and gets no padding.
    const std::string log = adminLog();

    EXPECT_TRUE(inOrder(log, {"-------------------------", "[ERROR]", "\"[bg] 路径打开失败：" + kAppDir + "/Missing.dll\"\n"}));
    // Teardown order: abort flags are set, the channel manager exits, threads are aborted, then
    // each module is uninitialised in name order, then the end marker, then "Done!" from the
    // destructor.
    EXPECT_TRUE(inOrder(log, {"\"[Admin] ::uninit @==@\"\n", "\"set all abort success\"\n",
                              "\"channelMgr exit success\"\n", "\"[Admin] abort all thread success\"\n",
                              "\"> before uninit cmp 'Alpha'\"\n", "\"> uninit cmp 'Alpha' OK\"\n",
                              "\"> before uninit cmp 'Beta'\"\n", "\"> uninit cmp 'Beta' OK\"\n",
                              "\"[Admin] ::uninit end @==@\"\n", "\"Done!\"\n"}));
    EXPECT_TRUE(inOrder(log, {"| 85   ~Admin              :  \"Done!\"\n"}));
    EXPECT_TRUE(inOrder(log, {"| 358  uninit              :  \"[Admin] ::uninit @==@\"\n"}));
    // Threshold 2: no debug lines, and no trace file.
    EXPECT_EQ(countOf(log, "[DEBUG]"), 0);
    // An empty result from findFile means no file in the log folder matches.
    EXPECT_EQ(findFile(configDir + "/log", "Admin", ".tcr"), "");

    // With no config file present before the run, the bridge creates one holding the header and
    // the two log settings it used.
    const std::string conf = readFile(configDir + "/conf/Admin.conf");
    EXPECT_TRUE(inOrder(conf, {"#Bridge Config (#note)\n"}));
    EXPECT_TRUE(inOrder(conf, {"LogLevel : 2\n"}));
    EXPECT_TRUE(inOrder(conf, {"LogStdout : false\n"}));
}

TEST_F(BridgeLifecycle, RestartKeepsTheFirstBaseDirectory)
{
    const ChildResult run = runLifecycle();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto v = answers(run.out);
    EXPECT_EQ(v["restart"], "0");
    EXPECT_EQ(v["restart_new_admin"], "1");
    // rfind with position 0 is a starts-with check: the restarted bridge still logs below
    // configDir.
    EXPECT_EQ(v["restart_log"].rfind(configDir + "/log/Admin", 0), 0u) << v["restart_log"];
    EXPECT_EQ(v["restart_loaded"], "1");
    EXPECT_EQ(countOf(adminLog(), "\"Done!\"\n"), 2);
    // The second directory offered on restart gets no Admin config, so the first base directory
    // stays in force.
    EXPECT_EQ(findFile(laterDir + "/conf", "Admin", ".conf"), "");
}

TEST_F(BridgeLifecycle, DebugLevelListsInstancesAndTracesTeardown)
{
    // The conf folder must exist before the file is written, because ofstream creates no
    // directories. Without it the file would silently not appear, and the run would use level 2.
    mkdir((configDir + "/conf").c_str(), 0755);
    std::ofstream(configDir + "/conf/Admin.conf") << "#Bridge Config (#note)\nLogLevel : 5\nLogStdout : false\n";
    const ChildResult run = runLifecycle();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = adminLog();

    // At level 5 the instance list is logged in name order between two banner lines.
    EXPECT_TRUE(inOrder(log, {"| 88   showAllInstance     :  \"=========== allInstance ==========\"\n",
                              "| 85   show                :  \"Instance: Admin\"\n",
                              "| 85   show                :  \"Instance: Alpha\"\n",
                              "| 85   show                :  \"Instance: Beta\"\n",
                              "| 90   showAllInstance     :  \"==================================\"\n"}));
    // Only the text up to "0x" is matched, because the instance address differs from run to run.
    EXPECT_TRUE(inOrder(log, {"[DEBUG]", "| 497  travell             :  \"set aborting cmps: key=Admin, inst=0x",
                              "| 505  travell             :  \"set aborting cmps 'Admin' End\"\n",
                              "\"set aborting cmps: key=Alpha, inst=0x", "\"set aborting cmps 'Beta' End\"\n",
                              "| 509  abortThreadAndChannel:  \"set all abort success\"\n"}));

    const std::string trace = readFile(findFile(configDir + "/log", "Admin", ".tcr"));
    // Each call opens a "|__name [n]" line one level deeper and closes with "|__@ [n]" at the same
    // depth, giving ~Admin, then uninit, then abortThreadAndChannel.
    EXPECT_TRUE(inOrder(trace, {"===+===+===+===+===+===+===", "|__~Admin [65] \n", "|   |__uninit [344] \n",
                                "|   |   |__abortThreadAndChannel [493] \n", "|   |   |__@ [493]\n",
                                "|   |__@ [344]\n", "|__@ [65]\n"}));
}

TEST(BridgeModules, ApplicationFolderWinsOverTheCurrentFolder)
{
    const std::string configDir = makeTempDir("bridge-planted");
    // The current folder holds a library named like a real module and one found nowhere else.
    const ChildResult run = runChild(kHost, {"planted", configDir}, kPlantedDir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto v = answers(run.out);
    EXPECT_EQ(v["loaded"], "2");
    EXPECT_EQ(v["alpha"], "[str]Alpha got 'who' from Admin");
    // The library that only shares a module's name is not registered, while the other library is.
    EXPECT_EQ(v["planted_registered"], "0");
    EXPECT_EQ(v["gamma_registered"], "1");
    EXPECT_EQ(countOf(run.err, "[Planted]"), 0);
}

TEST(BridgeModules, QuitMessageStopsModulesAndEndsTheProcess)
{
    const std::string configDir = makeTempDir("bridge-quit");
    const ChildResult run = runChild(kHost, {"quit", configDir}, kAppDir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto v = answers(run.out);
    EXPECT_EQ(v["loaded"], "1");
    // The host prints "returned" only after the send returns. Its absence means the quit handling
    // ended the process, with exit code 0, inside the send.
    EXPECT_EQ(v.count("returned"), 0u);
    EXPECT_EQ(countOf(run.err, "[Alpha] uninit call 1"), 1);
    EXPECT_EQ(countOf(run.err, "[Alpha] uninit call 2"), 0);
    EXPECT_TRUE(inOrder(readFile(findFile(configDir + "/log", "Admin", ".log")),
                        {"> uninit cmp 'Alpha' OK", "[Admin] ::uninit end @==@", "Done!"}));
}

TEST(BridgeModules, TeardownAtExitAfterProgramStaticsAreGone)
{
    const std::string configDir = makeTempDir("bridge-exit");
    const ChildResult run = runChild(kHost, {"atexit", configDir}, kAppDir);
    // The host leaves teardown to process exit. Modules are still uninitialised in name order, and
    // the log still ends with "Done!".
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(answers(run.out)["loaded"], "2");
    EXPECT_TRUE(inOrder(run.err, {"[Alpha] uninit call 1", "[Beta] uninit call 1"}));
    EXPECT_TRUE(inOrder(readFile(findFile(configDir + "/log", "Admin", ".log")),
                        {"> uninit cmp 'Beta' OK", "[Admin] ::uninit end @==@", "Done!"}));
}

// One program-path case: what the host is given as its program path, and the name and folder (with
// a trailing slash) expected back.
struct PathCase {
    const char* argv0;
    const char* name;
    std::string dir;
};

TEST(BridgeModules, ApplicationValuesComeFromTheProgramPath)
{
    const std::vector<PathCase> cases = {
        {"/opt/Apps/Pictavo.exe", "Pictavo", "/opt/Apps/"},
        {"/opt/Apps/viewer.tar.gz", "viewer", "/opt/Apps/"},
        // Found through PATH: the executable's own folder, never the current one.
        {"Pictavo", "Pictavo", kAppDir + "/"},
        // Relative: anchored where the program started.
        {"sub/Pictavo.exe", "Pictavo", kAppDir + "/sub/"},
    };
    for (const PathCase& c : cases) {
        const std::string configDir = makeTempDir("bridge-paths");
        // Each case gets its own config folder and starts in kAppDir, which the bare and relative
        // paths are resolved against.
        const ChildResult run = runChild(kHost, {"paths", configDir, c.argv0}, kAppDir);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto v = answers(run.out);
        EXPECT_EQ(v["app_name"], c.name) << c.argv0;
        EXPECT_EQ(v["app_dir"], c.dir) << c.argv0;
    }
}

}  // namespace
