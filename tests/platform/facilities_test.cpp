/*
 * Exercises the Linux platform layer: loading shared libraries, showing a file in the file manager
 * through helper commands, file URIs, codeset conversion, the machine serial, the first hardware
 * address, and path helpers. The ShowInFolder fixture puts PATH on a folder of shell-script fakes
 * that record their arguments and parent pid to files, so tests see which helper ran with what; a
 * gated fake waits for a gate file, which lets a test check that the call returns before the
 * helper ends. Several tests set PATH, LC_ALL, XDG_CONFIG_HOME, HOME and TMPDIR in this process,
 * and later tests see what they leave.
 */
#include "platform/codepage.h"
#include "platform/dynlib.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/shell.h"

#include "test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "test_files.h"

namespace {

using test_support::readFile;

// ---- dynamic libraries

TEST(DynLib, LoadsResolvesAndExplainsFailures)
{
    // Loaded by its soname; a success leaves lastLibraryError at "".
    void* libm = platform::loadLibrary("libm.so.6");
    ASSERT_NE(libm, nullptr) << platform::lastLibraryError();
    EXPECT_EQ(platform::lastLibraryError(), "");
    auto cosine = reinterpret_cast<double (*)(double)>(platform::findSymbol(libm, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    // An unknown symbol gives nullptr, and the error names the symbol.
    EXPECT_EQ(platform::findSymbol(libm, "no_such_symbol_here"), nullptr);
    EXPECT_NE(platform::lastLibraryError().find("no_such_symbol_here"), std::string::npos);

    TestDir dir;
    const std::string notElf = dir.path() + "/Broken.dll";
    std::ofstream(notElf) << "not a shared object";
    // A missing file, a file that is not a shared object and an empty path each give nullptr with
    // a non-empty error.
    for (const std::string& path : {dir.path() + "/Missing.dll", notElf, std::string()}) {
        EXPECT_EQ(platform::loadLibrary(path), nullptr) << path;
        EXPECT_NE(platform::lastLibraryError(), "") << path;
    }
}

// ---- show in folder

class ShowInFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin_ = dir_.path() + "/bin";
        std::filesystem::create_directory(bin_);
        // Kept so TearDown can put PATH back after the test.
        oldPath_ = getenv("PATH");
        setenv("PATH", bin_.c_str(), 1);  // only our fakes are found
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // A fake helper that records its arguments (NUL-separated) and exits with `status`. A
    // gated one first waits (ten seconds at most) until the test opens its gate.
    void fake(const std::string& name, int status, bool gated = false)
    {
        // The fake writes $PPID, the pid of the process that ran it, to "<record>.parent"; it
        // writes its arguments to ".part" and moves that onto the record, so the record appears
        // whole and awaitArgs never reads half of it.
        const std::string script = bin_ + "/" + name;
        const std::string record = recordOf(name);
        std::ofstream out(script);
        out << "#!/bin/sh\n";
        out << "printf '%s' \"$PPID\" > '" << record << ".parent'\n";
        // 1000 sleeps of 0.01 s make the ten-second cap.
        if (gated)
            out << "i=0; while [ ! -e '" << gateOf(name) << "' ] && [ $i -lt 1000 ]; do /bin/sleep 0.01; i=$((i+1)); done\n";
        out << "printf '%s\\0' \"$@\" > '" << record << ".part'\n"
            << "/bin/mv '" << record << ".part' '" << record << "'\n"
            << "exit " << status << "\n";
        out.close();
        // Mode 0755 so the script runs when found on PATH.
        chmod(script.c_str(), 0755);
    }

    std::string recordOf(const std::string& name) const { return dir_.path() + "/" + name + ".args"; }
    std::string gateOf(const std::string& name) const { return dir_.path() + "/" + name + ".go"; }
    // The gate is open as soon as this file exists.
    void openGate(const std::string& name) const { std::ofstream(gateOf(name)) << "go"; }

    // Polls until `done` holds (ten seconds at most); whether it does.
    template <typename Condition>
    static bool await(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls every 10 ms; `done` is checked once more after the deadline, so a condition that
        // turns true at the very end still counts.
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    // Whether the process that ran the fake `name` has ended (gone, or a zombie not yet reaped).
    bool runnerOfEnded(const std::string& name) const
    {
        const std::string parent = readFile(recordOf(name) + ".parent");
        // No parent pid recorded yet means the fake has not run, so its runner has not ended.
        if (parent.empty())
            return false;
        const std::string stat = readFile("/proc/" + parent + "/stat");
        // The state letter comes two characters after the last ')', since the command name in
        // parentheses may itself hold ')' or blanks: in "123 (sh) Z ..." the ')' is at index 7 and
        // 'Z' at 9.
        const size_t afterName = stat.rfind(')');
        // An empty read is taken as the process being gone altogether.
        return stat.empty() || (afterName != std::string::npos && stat.size() > afterName + 2
                                && (stat[afterName + 2] == 'Z' || stat[afterName + 2] == 'X'));
    }

    std::vector<std::string> awaitArgs(const std::string& name) const
    {
        // If the record never appears within ten seconds, the text is empty and no arguments are
        // returned.
        await([&] { return std::filesystem::exists(recordOf(name)); });
        std::vector<std::string> args;
        const std::string text = readFile(recordOf(name));
        // Each argument ends in a NUL, so "a\0b\0" splits into "a" and "b", and the loop stops
        // after the last NUL.
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\0', start);
            args.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return args;
    }

    // The folder and file names carry blanks, both quote kinds and a comma (dbus-send's
    // array separator).
    std::string makePicture()
    {
        const std::string folder = dir_.path() + "/my \"quoted\" folder";
        std::filesystem::create_directory(folder);
        const std::string file = folder + "/it's a, picture.png";
        std::ofstream(file) << "x";
        return file;
    }

    TestDir dir_;
    std::string bin_;
    std::string oldPath_;
};

TEST_F(ShowInFolder, AsksTheFileManagerWithOneIntactUriAndReturnsAtOnce)
{
    fake("dbus-send", 0, true);
    fake("xdg-open", 0);
    const std::string file = makePicture();

    // True here means a helper was launched; the call does not wait for the helper to finish.
    ASSERT_TRUE(platform::showInFolder(file));
    // The fake still waits at its gate: the call did not wait for it, and left no child to reap.
    EXPECT_FALSE(std::filesystem::exists(recordOf("dbus-send")));
    // waitpid(-1) failing with ECHILD means this process has no child at all, running or zombie.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // The URI percent-encodes blank (%20), double quote (%22), apostrophe (%27) and comma (%2C),
    // so the comma cannot split dbus-send's array.
    const std::vector<std::string> expected{
        "--session",
        "--dest=org.freedesktop.FileManager1",
        "--type=method_call",
        "--print-reply",
        "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1.ShowItems",
        "array:string:file://" + dir_.path() + "/my%20%22quoted%22%20folder/it%27s%20a%2C%20picture.png",
        "string:"};
    // Opening the gate lets the fake write its record.
    openGate("dbus-send");
    EXPECT_EQ(awaitArgs("dbus-send"), expected);
    // The process that ran dbus-send would have run the fallback, and waited for it, before
    // ending.
    ASSERT_TRUE(await([&] { return runnerOfEnded("dbus-send"); }));
    // dbus-send exited with 0, so the xdg-open fallback never ran.
    EXPECT_FALSE(std::filesystem::exists(recordOf("xdg-open")));
}

TEST_F(ShowInFolder, FallsBackToOpeningTheFolder)
{
    // A failing dbus-send makes the fallback open the picture's folder, passed as a plain path in
    // one argument, not as a URI.
    fake("dbus-send", 1);
    fake("xdg-open", 0);
    const std::string file = makePicture();
    ASSERT_TRUE(platform::showInFolder(file));
    EXPECT_EQ(awaitArgs("xdg-open"), std::vector<std::string>{dir_.path() + "/my \"quoted\" folder"});
}

TEST_F(ShowInFolder, WorksWithOnlyOneHelperAndFailsWithNone)
{
    // With no dbus-send on PATH, xdg-open alone still makes the call succeed; once it is removed
    // too, no helper is left and the call returns false.
    fake("xdg-open", 0);
    ASSERT_TRUE(platform::showInFolder(makePicture()));
    EXPECT_EQ(awaitArgs("xdg-open").size(), 1u);

    std::filesystem::remove(bin_ + "/xdg-open");
    EXPECT_FALSE(platform::showInFolder(makePicture()));
}

TEST(FileUri, EncodesEverythingOutsideTheUnreservedSet)
{
    // Unreserved characters (- _ . ~) and '/' stay as they are.
    EXPECT_EQ(platform::fileUri("/a-b_c.d~/e"), "file:///a-b_c.d~/e");
    // Each byte outside the set becomes %XX in upper-case hex: the two UTF-8 bytes as %C3%A4, then
    // blank %20, '%' %25, '#' %23 and '?' %3F.
    EXPECT_EQ(platform::fileUri("/x/\xc3\xa4 %#?"), "file:///x/%C3%A4%20%25%23%3F");
}

// ---- code pages

TEST(CodePage, ConvertsThroughTheLocaleCodeset)
{
    EXPECT_EQ(platform::convertCodeset("caf\xe9", "ISO-8859-1", "UTF-8"), "caf\xc3\xa9");
    EXPECT_EQ(platform::convertCodeset("caf\xc3\xa9", "UTF-8", "ISO-8859-1"), "caf\xe9");
    // Unrepresentable and invalid input become one '?' each, the rest survives.
    EXPECT_EQ(platform::convertCodeset("a\xe5\x9b\xbe" "b", "UTF-8", "ISO-8859-1"), "a?b");
    // The invalid byte 0xFF becomes a '?', which in UTF-16LE is "?\0", so the result is six bytes.
    EXPECT_EQ(platform::convertCodeset("a\xff" "b", "UTF-8", "UTF-16LE"), std::string("a\0?\0b\0", 6));
    // An unknown codeset leaves the input unchanged.
    EXPECT_EQ(platform::convertCodeset("abc", "NO-SUCH-SET", "UTF-8"), "abc");

    // Under C.UTF-8 the locale codeset is UTF-8, so both conversions return their input.
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(platform::utf8ToAnsi("\xe5\x9b\xbe"), "\xe5\x9b\xbe");
    EXPECT_EQ(platform::ansiToUtf8("\xe5\x9b\xbe"), "\xe5\x9b\xbe");
    // Under the C locale the codeset is ASCII ("ANSI_X3.4..."), and the two-byte character becomes
    // a single '?'.
    setenv("LC_ALL", "C", 1);
    EXPECT_NE(platform::localeCodeset().find("ANSI_X3.4"), std::string::npos);
    EXPECT_EQ(platform::utf8ToAnsi("x\xc3\xa9"), "x?");
    // Removed so later tests see the environment's own locale.
    unsetenv("LC_ALL");
}

// ---- machine serial

TEST(MachineSerial, TakesTheFirstEightHexDigitsUpperCase)
{
    TestDir dir;
    // Eight hex digits must start the file: 32 or 8 digits give the first eight upper-cased, while
    // four digits, a non-hex start, an empty file and a missing file all give eight zeros.
    const struct {
        const char* content;
        const char* serial;
    } cases[] = {
        {"0a1b2c3d4e5f60718293a4b5c6d7e8f9\n", "0A1B2C3D"},
        {"deadbeef", "DEADBEEF"},
        {"12ab\n", "00000000"},
        {"xyz0123456789abc\n", "00000000"},
        {"", "00000000"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.path() + "/machine-id";
        // trunc rewrites the same file for each case.
        std::ofstream(file, std::ios::trunc) << c.content;
        EXPECT_EQ(platform::machineSerialFrom(file), c.serial) << c.content;
    }
    EXPECT_EQ(platform::machineSerialFrom(dir.path() + "/absent"), "00000000");
    // The real machine's serial must also be eight upper-case hex digits.
    EXPECT_TRUE(std::regex_match(platform::machineSerial(), std::regex("[0-9A-F]{8}")));
}

// The kernel's own account of the interfaces, read apart from getifaddrs: the first by index
// that is no loopback and has a non-zero address.
std::string firstHardwareAddressInSysfs()
{
    // Keyed by interface index, so begin() is the lowest index.
    std::map<int, std::string> byIndex;
    for (const auto& link : std::filesystem::directory_iterator("/sys/class/net")) {
        int index = 0;
        std::string flags, address;
        std::ifstream(link.path() / "ifindex") >> index;
        std::ifstream(link.path() / "flags") >> flags;
        std::ifstream(link.path() / "address") >> address;
        // The flags file holds hex such as "0x1003", which stoul with base 16 accepts; bit 0x8 is
        // IFF_LOOPBACK.
        const bool loopback = (std::stoul(flags, nullptr, 16) & 0x8) != 0;
        // An address made only of '0' and ':', such as "00:00:00:00:00:00", counts as none.
        if (!loopback && !address.empty() && address.find_first_not_of("0:") != std::string::npos) {
            for (char& c : address) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            byIndex[index] = address;
        }
    }
    // "" when no interface qualifies, which platform::firstHardwareAddress must match.
    return byIndex.empty() ? std::string() : byIndex.begin()->second;
}

TEST(HardwareAddress, IsTheFirstRealInterfacesAsTheKernelListsIt)
{
    const std::string address = platform::firstHardwareAddress();
    EXPECT_EQ(address, firstHardwareAddressInSysfs());
    if (!address.empty()) {
        // Upper-case hex pairs joined by colons, e.g. "0A:1B:2C:3D:4E:5F".
        EXPECT_TRUE(std::regex_match(address, std::regex("[0-9A-F]{2}(:[0-9A-F]{2})+"))) << address;
    }
}

// ---- paths

TEST(Paths, NativeFormsAndExecutable)
{
    EXPECT_EQ(platform::nativeSeparator(), '/');
    // Backslashes become slashes; the drive letter stays.
    EXPECT_EQ(platform::toNativeSeparators("C:\\a/b\\c"), "C:/a/b/c");
    EXPECT_STREQ(platform::kExecutableSuffix, "");
    const std::string exe = platform::executablePath();
    // The executable is this test binary, given as an absolute path.
    EXPECT_EQ(std::filesystem::path(exe).filename(), "platform_facilities_test");
    EXPECT_TRUE(std::filesystem::path(exe).is_absolute());
}

TEST(Paths, ConfigDirCandidatesInOrder)
{
    const std::string exeDir = std::filesystem::path(platform::executablePath()).parent_path();
    setenv("XDG_CONFIG_HOME", "/x/cfg/", 1);
    setenv("HOME", "/x/home", 1);
    setenv("TMPDIR", "/x/tmp", 1);
    // The order is XDG_CONFIG_HOME, HOME, TMPDIR, then the executable's folder; the trailing slash
    // of "/x/cfg/" does not double, giving "/x/cfg/Pictavo".
    EXPECT_EQ(platform::configDirCandidates("Pictavo"),
              (std::vector<std::string>{"/x/cfg/Pictavo", "/x/home/Pictavo", "/x/tmp/Pictavo", exeDir + "/Pictavo"}));

    // Without XDG_CONFIG_HOME the first candidate is $HOME/.config, and an empty TMPDIR falls back
    // to /tmp.
    unsetenv("XDG_CONFIG_HOME");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(platform::configDirCandidates("App"),
              (std::vector<std::string>{"/x/home/.config/App", "/x/home/App", "/tmp/App", exeDir + "/App"}));
}

}  // namespace
