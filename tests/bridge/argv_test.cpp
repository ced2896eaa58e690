/*
 * Tests the command-line layer: bg::Argv, which declares options with typed default Values and
 * collects messages in errors(), and the cmdline::parser underneath it. The tests cover every
 * value syntax and a round trip of each value kind. They check diagnostics on standard error for
 * undeclared names and unsupported kinds, and exceptions for declaration mistakes. Each parse
 * failure must produce its exact error text.
 */
#include "tessel/argv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// args is taken by value so raw can point into its strings; they stay alive until parse returns.
bool parseArgs(bg::Argv& argv, std::vector<std::string> args)
{
    args.insert(args.begin(), "prog");
    std::vector<char*> raw;
    for (auto& a : args)
        raw.push_back(a.data());
    return argv.parse(static_cast<int>(raw.size()), raw.data());
}

TEST(ArgvTest, IntOptionTakesEveryValueSyntax)
{
    // Covers long with '=', long with a separate value, short with the value attached, and short
    // with a separate value; all four must give 8080.
    const std::vector<std::vector<std::string>> lines = {
        {"--port=8080"}, {"--port", "8080"}, {"-p8080"}, {"-p", "8080"}};
    for (const auto& line : lines) {
        bg::Argv argv;
        argv.add("port", 'p', "listen port", false, bg::Value(80));
        argv.add("verbose", 'v', "talk more", false, bg::Value(false));
        ASSERT_TRUE(parseArgs(argv, line)) << line[0] << "\n" << argv.errors();
        const bg::Value port = argv.get("port");
        EXPECT_EQ(port.type, bg::TYPE_INT);
        EXPECT_EQ(port.data.i, 8080) << line[0];
        EXPECT_TRUE(argv.exist("port"));
    }
    bg::Argv plain;
    plain.add("port", 'p', "listen port", false, bg::Value(80));
    // A lone positional argument leaves the default 80, and exist() stays false. exist reports
    // whether the option was given, not whether it has a value.
    ASSERT_TRUE(parseArgs(plain, {"picture.png"}));
    EXPECT_EQ(plain.get("port").data.i, 80);
    EXPECT_FALSE(plain.exist("port"));

    // errors() is read through the Abstract_Argv base reference. An unknown long option makes
    // parse fail with one newline-terminated line.
    bg::Abstract_Argv& table = plain;
    EXPECT_FALSE(parseArgs(plain, {"--nope"}));
    EXPECT_EQ(table.errors(), "undefined option: --nope\n");
}

TEST(ArgvTest, EveryKindRoundTrips)
{
    bg::Argv argv;
    argv.add("i", 0, "", false, bg::Value(1));
    argv.add("u", 0, "", false, bg::Value(1u));
    argv.add("f", 0, "", false, bg::Value(1.0f));
    argv.add("d", 0, "", false, bg::Value(1.0));
    argv.add("l", 0, "", false, bg::Value(1LL));
    argv.add("s", 0, "", false, bg::Value("def"));
    argv.add("b", 0, "", false, bg::Value(false));
    // 4000000000 exceeds int but fits unsigned, and -9000000000 needs 64 bits, so each kind must
    // be parsed at its own width. "--s=a=b" shows that only the first '=' separates name from
    // value.
    ASSERT_TRUE(parseArgs(argv, {"--i=-7", "--u=4000000000", "--f=2.5", "--d=0.125",
                                 "--l=-9000000000", "--s=a=b", "--b=true"}))
        << argv.errors();

    const bg::Value i = argv.get("i"), u = argv.get("u"), f = argv.get("f"), d = argv.get("d"),
                    l = argv.get("l"), s = argv.get("s"), b = argv.get("b");
    EXPECT_EQ(i.type, bg::TYPE_INT);
    EXPECT_EQ(i.data.i, -7);
    EXPECT_EQ(u.type, bg::TYPE_UINT);
    EXPECT_EQ(u.data.u, 4000000000u);
    EXPECT_EQ(f.type, bg::TYPE_SINGLE);
    EXPECT_FLOAT_EQ(f.data.f, 2.5f);
    EXPECT_EQ(d.type, bg::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(d.data.d, 0.125);
    EXPECT_EQ(l.type, bg::TYPE_INT64);
    EXPECT_EQ(l.data.lld, -9000000000LL);
    EXPECT_EQ(s.type, bg::TYPE_STR);
    EXPECT_STREQ(s.text, "a=b");
    EXPECT_EQ(b.type, bg::TYPE_BOOL);
    EXPECT_TRUE(b.data.b);
}

TEST(ArgvTest, UnknownKindAndUndeclaredNamesReportOnStandardError)
{
    bg::Argv argv;
    ::testing::internal::CaptureStderr();
    // get on an Argv with nothing added prints a diagnostic and returns a TYPE_NONE Value whose
    // text is still non-null.
    bg::Value early = argv.get("port");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "** Have not add 'argv'; Argv get: 'port' not exist. \n");
    EXPECT_EQ(early.type, bg::TYPE_NONE);
    EXPECT_NE(early.text, nullptr);
    // Parsing fails while no options have been declared.
    EXPECT_FALSE(parseArgs(argv, {}));

    int target = 0;
    argv.add("name", 'n', "", false, bg::Value("x"));
    ::testing::internal::CaptureStderr();
    // A pointer default is not a supported kind. add prints a diagnostic and does not register the
    // option, so the later get finds no "ptr".
    argv.add("ptr", 0, "", false, bg::Value(static_cast<void*>(&target)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "** Argv add: unknow type 'ptr'\n");

    ::testing::internal::CaptureStderr();
    bg::Value missing = argv.get("ptr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "** Argv get: 'ptr' not exist. \n");
    EXPECT_EQ(missing.type, bg::TYPE_NONE);
    EXPECT_NE(missing.text, nullptr);
}

TEST(ArgvTest, DeclarationErrorsRaise)
{
    bg::Argv argv;
    // These mistakes throw cmdline_error at once instead of being collected: a repeated long name,
    // a short letter already used by another option, and exist() on an undeclared name.
    argv.add("port", 'p', "", false, bg::Value(80));
    try {
        argv.add("port", 'q', "", false, bg::Value(81));
        FAIL() << "no error raised";
    } catch (const cmdline::cmdline_error& e) {
        EXPECT_STREQ(e.what(), "multiple definition: port");
    }
    try {
        argv.add("path", 'p', "", false, bg::Value("x"));
        FAIL() << "no error raised";
    } catch (const cmdline::cmdline_error& e) {
        EXPECT_STREQ(e.what(), "short option 'p' is ambiguous");
    }
    try {
        argv.exist("nope");
        FAIL() << "no error raised";
    } catch (const cmdline::cmdline_error& e) {
        EXPECT_STREQ(e.what(), "there is no flag: --nope");
    }
}

struct ParseErrorCase {
    std::vector<std::string> args;
    std::string error;
};

TEST(ArgvTest, ParseErrorsAreCollected)
{
    // Each case gets a fresh parser, and error() carries no trailing newline, unlike
    // Argv::errors(). 99999999999 overflows int and is rejected rather than wrapped. -1 is
    // rejected for the unsigned count, and a bool option refuses "yes".
    const std::vector<ParseErrorCase> cases = {
        {{"--nope"}, "undefined option: --nope"},
        {{"--nope=1"}, "undefined option: --nope"},
        {{"--port"}, "option needs value: --port"},
        {{"--port=abc"}, "option value is invalid: --port=abc"},
        {{"--port=99999999999"}, "option value is invalid: --port=99999999999"},
        {{"--count=-1"}, "option value is invalid: --count=-1"},
        {{"--flag=yes"}, "option value is invalid: --flag=yes"},
        {{"-x"}, "undefined short option: -x"},
        {{"-p"}, "option needs value: --port"},
    };
    for (const auto& c : cases) {
        cmdline::parser p;
        p.add<int>("port", 'p', "", false, 80);
        p.add<unsigned int>("count", 'c', "", false, 1u);
        p.add<bool>("flag", 'f', "", false, false);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "prog");
        // A short option missing its value is reported under the long name, as the "-p" case
        // shows.
        EXPECT_FALSE(p.parse(args)) << c.error;
        EXPECT_EQ(p.error(), c.error);
    }

    cmdline::parser required;
    required.add<std::string>("input", 'i', "", true, "");
    // A missing required option fails the parse, yet rest() still holds the positional arguments.
    EXPECT_FALSE(required.parse(std::vector<std::string>{"prog", "rest1"}));
    EXPECT_EQ(required.error(), "need option: --input");
    EXPECT_EQ(required.rest(), std::vector<std::string>{"rest1"});
    // An empty vector, with not even a program name, is rejected before any option check.
    EXPECT_FALSE(required.parse(std::vector<std::string>{}));
    EXPECT_EQ(required.error(), "argument number must be longer than 0");
    // Positional arguments may surround options, and rest() keeps them in their original order.
    EXPECT_TRUE(required.parse(std::vector<std::string>{"prog", "a", "--input", "in.png", "b"}));
    EXPECT_EQ(required.get<std::string>("input"), "in.png");
    EXPECT_EQ(required.rest(), (std::vector<std::string>{"a", "b"}));
    try {
        // get with a type other than the declared one throws instead of converting.
        required.get<int>("input");
        FAIL() << "no error raised";
    } catch (const cmdline::cmdline_error& e) {
        EXPECT_STREQ(e.what(), "type mismatch flag 'input'");
    }
}

TEST(ArgvTest, FlagsAndUsage)
{
    cmdline::parser p;
    // add without a type declares a flag that takes no value. In "-hl5", -h is bundled with -l,
    // which takes "5" as its attached value. Giving the flag "=1" is invalid.
    p.add("help", 'h', "print this");
    p.add<int>("level", 'l', "log level", true, 2);
    p.add<std::string>("dir", 0, "config dir", false, "conf");
    p.footer("file ...");
    ASSERT_TRUE(p.parse(std::vector<std::string>{"tool", "-hl5"}));
    EXPECT_TRUE(p.exist("help"));
    EXPECT_EQ(p.get<int>("level"), 5);
    EXPECT_FALSE(p.parse(std::vector<std::string>{"tool", "--help=1", "--level=1"}));
    EXPECT_EQ(p.error(), "option value is invalid: --help=1");

    const std::string usage = p.usage();
    // The usage line starts with argv[0] ("tool"), then the required option with its type, then
    // the footer text.
    EXPECT_EQ(usage.rfind("usage: tool --level=int [options] ... file ...\noptions:\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("-h, --help"), std::string::npos);
    // Optional options show their type, and their default in brackets.
    EXPECT_NE(usage.find("(string) config dir [=conf]"), std::string::npos);
}

}  // namespace
