/*
 * Checks bg::Value, a tagged union with owned text and argument-list buffers, and ValueMap, a
 * string-keyed collection of Values. The layout tests pin member offsets and widths, and the
 * read/write tests round-trip the bracketed text form through both directions. Further tests cover
 * printf-style set/get on the text buffer, trimmed argv copies, deep copy and assignment, error
 * messages, and map lookup and insertion. Each test builds its own values, so no state is shared
 * between them.
 */
#include "tessel/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bg::Value;
using bg::ValueMap;

// Byte distance from the start of the object to the member, found by subtracting char addresses.
// Being a template, it works for a member of any type.
template <typename Member>
std::ptrdiff_t offsetIn(const Value& v, const Member& member)
{
    return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&v);
}

// Modules compiled separately read these members directly: their places are a contract.
TEST(ValueLayout, MembersKeepTheirPlacesAndWidths)
{
    // Expected layout: data is 32 bytes from offset 8 to 40, then the 2-byte type. Padding follows
    // type, so text sits at 48, the 4-byte text_size at 56, argv at 64 and argc at 72.
    Value v;
    EXPECT_EQ(offsetIn(v, v.data), 8);
    EXPECT_EQ(sizeof v.data, 32u);
    EXPECT_EQ(alignof(decltype(v.data)), 8u);
    EXPECT_EQ(offsetIn(v, v.type), 40);
    EXPECT_EQ(sizeof v.type, 2u);
    EXPECT_EQ(offsetIn(v, v.text), 48);
    EXPECT_EQ(offsetIn(v, v.text_size), 56);
    EXPECT_EQ(sizeof v.text_size, 4u);
    EXPECT_EQ(offsetIn(v, v.argv), 64);
    EXPECT_EQ(offsetIn(v, v.argc), 72);
    EXPECT_EQ(sizeof v.argc, 4u);
}

// -1 sets every bit of the 4-byte int. Bytes 4 to 31 of the union must still read zero, so
// anything that reads a wider member sees no leftover bits.
TEST(ValueLayout, InlineConstructorsLeaveTheRestOfTheUnionClear)
{
    Value v(-1);
    EXPECT_EQ(v.type, bg::TYPE_INT);
    for (size_t k = 4; k < sizeof v.data; ++k)
        EXPECT_EQ(v.data.raw[k], 0) << k;
}

// One row of the parameter table: the input text, the expected return of read(), the kind it
// should leave, and what write() must then produce.
struct ReadCase {
    const char* form;
    bool ok;
    uint16_t type;
    std::string rewritten;  // write() of the parsed value
};

// gtest calls this to print a parameter in failure output. A null form prints as "null", and each
// line feed becomes '~' so a case stays on one line.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    std::string shown = c.form ? c.form : "null";
    for (char& ch : shown)
        if (ch == '\n')
            ch = '~';
    *os << shown;
}

class ValueRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ValueRead, ParsesTheTextForm)
{
    const ReadCase& c = GetParam();
    Value v;
    EXPECT_EQ(v.read(c.form), c.ok);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.write(), c.rewritten);
}

// Rows worth noting: "(i]5" is accepted because only the closing ']' is checked, and "(i)5" has
// none. "[b]True" reads as false. "[f]" and "[d]" come back with six decimals. Blank argv lines
// are dropped and the rest trimmed, yet an argv with no line feed, or with only empty lines,
// fails. Any failure leaves TYPE_NONE, which writes as "<null>".
INSTANTIATE_TEST_SUITE_P(Forms, ValueRead, testing::Values(
    ReadCase{"[i]12", true, bg::TYPE_INT, "[i]12"},
    ReadCase{"[i]-7", true, bg::TYPE_INT, "[i]-7"},
    ReadCase{"[i]abc", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"[i]", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"[x]1", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"abc", false, bg::TYPE_NONE, "<null>"},
    ReadCase{nullptr, false, bg::TYPE_NONE, "<null>"},
    ReadCase{"<null>]", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"no bracket", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"]abcd", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"(i)5", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"(i]5", true, bg::TYPE_INT, "[i]5"},
    ReadCase{"[u]-1294967296", true, bg::TYPE_UINT, "[u]-1294967296"},
    ReadCase{"[f]1.5", true, bg::TYPE_SINGLE, "[f]1.500000"},
    ReadCase{"[d]-2.25", true, bg::TYPE_DOUBLE, "[d]-2.250000"},
    ReadCase{"[lld]-9000000000", true, bg::TYPE_INT64, "[lld]-9000000000"},
    ReadCase{"[v]0x1234", true, bg::TYPE_PTR, "[v]0x1234"},
    ReadCase{"[v](nil)", true, bg::TYPE_PTR, "[v](nil)"},
    ReadCase{"[v]zz", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"[b]true", true, bg::TYPE_BOOL, "[b]true"},
    ReadCase{"[b]True", true, bg::TYPE_BOOL, "[b]false"},
    ReadCase{"[str]", true, bg::TYPE_STR, "[str]"},
    ReadCase{"[str]a]b", true, bg::TYPE_STR, "[str]a]b"},
    ReadCase{"[argv]a\n\n b \n", true, bg::TYPE_ARGV, "[argv]a\nb"},
    ReadCase{"[argv]x", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"[argv]\n\n\n", false, bg::TYPE_NONE, "<null>"},
    ReadCase{"<variant>x", true, bg::TYPE_NONE, "<variant>x"},
    ReadCase{"<variant>", true, bg::TYPE_NONE, "<variant>"}));

// A Value holding both an argv list and text is read into. A good read must drop both, and a
// failed read must reset the kind and zero the union.
TEST(ValueRead, ReplacesEarlierContent)
{
    Value v;
    const char* list[] = {"a", "b"};
    v.set_argv(2, list);
    v.set(0, "%s", "old text");
    ASSERT_TRUE(v.read("[i]3"));
    EXPECT_EQ(v.text, nullptr);
    EXPECT_EQ(v.argv, nullptr);
    EXPECT_EQ(v.argc, 0);
    EXPECT_EQ(v.data.i, 3);

    EXPECT_FALSE(v.read("[i]no"));
    EXPECT_EQ(v.type, bg::TYPE_NONE);
    EXPECT_EQ(v.data.i, 0);
}

TEST(ValueRead, UnsignedAndVariantPayloads)
{
    // 3000000000 is written through a signed format: 3000000000 - 4294967296 = -1294967296.
    // Reading that text back still yields the original unsigned value.
    Value u(3000000000u);
    EXPECT_EQ(u.write(), "[u]-1294967296");
    Value back;
    ASSERT_TRUE(back.read(u.write().c_str()));
    EXPECT_EQ(back.data.u, 3000000000u);

    Value variant;
    ASSERT_TRUE(variant.read("<variant>x"));
    EXPECT_STREQ(variant.errorMsg(), "x");
}

// Setting type to 42, a kind outside the table, makes write() fall back to "<null>" instead of
// reading past the table.
TEST(ValueWrite, KindsWithoutPayloadOrBeyondTheTable)
{
    EXPECT_EQ(Value().write(), "<null>");
    EXPECT_EQ(Value::ErrorValue("x").write(), "<variant>x");
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).write(), "[str]");
    EXPECT_EQ(Value(std::string("hi")).write(), "[str]hi");
    EXPECT_EQ(Value(true).write(), "[b]true");
    EXPECT_EQ(Value(nullptr).type, bg::TYPE_PTR);
    Value odd;
    odd.type = 42;
    EXPECT_EQ(odd.write(), "<null>");
}

TEST(ValueWrite, HugeDoublesSurviveTheTextForm)
{
    // With six-decimal formatting, -1.5e300 prints as a 301-digit integer part. The round trip
    // must keep every digit and compare exactly equal.
    const double huge = -1.5e300;
    Value back;
    ASSERT_TRUE(back.read(Value(huge).write().c_str()));
    EXPECT_EQ(back.data.d, huge);
}

TEST(ValueWrite, RawBytesWithoutTerminatorStayInsideTheirBuffer)
{
    // The bytes have no terminator. write() must use exactly text_size bytes, and scanning with an
    // explicit width of 3 stops at the buffer's end.
    Value v("x");
    const char bytes[] = {'a', 'b', 'c'};
    ASSERT_TRUE(v.set_bytes(bytes, sizeof bytes));
    EXPECT_EQ(v.write(), "[str]abc");
    int n = 0;
    char word[8] = {};
    EXPECT_EQ(v.get("%3s%n", word, &n), v.text);
    EXPECT_STREQ(word, "abc");
}

TEST(ValueSet, CapacityRoundsUpAndOutputIsCut)
{
    Value v;
    // Requested sizes round up: 33 gives 64, and 32 stays 32.
    ASSERT_TRUE(v.set(33, "%s", "a"));
    EXPECT_EQ(v.text_size, 64);
    ASSERT_TRUE(v.set(32, "%s", "a"));
    EXPECT_EQ(v.text_size, 32);

    const std::string hundred(100, 'z');
    // A size of 10 still rounds up to 32. The 100-character output is cut to 31 characters plus
    // the terminator.
    ASSERT_TRUE(v.set(10, "%s", hundred.c_str()));
    EXPECT_EQ(v.text_size, 32);
    EXPECT_EQ(std::string(v.text), hundred.substr(0, 31));
    EXPECT_EQ(v.type, bg::TYPE_NONE) << "set keeps the kind";
}

TEST(ValueSet, LengthBelowOneSizesTheBufferToFit)
{
    const std::string hundred(100, 'z');
    // Any length at or below zero sizes the buffer to the output. 100 'z' plus '!' plus the
    // terminator is 102 bytes, which rounds up to 128. The kind stays TYPE_INT.
    for (int len : {0, -1, -1000}) {
        Value v(7);
        ASSERT_TRUE(v.set(len, "%s!", hundred.c_str())) << len;
        EXPECT_EQ(std::string(v.text), hundred + "!") << len;
        EXPECT_EQ(v.text_size, 128) << len;
        EXPECT_EQ(v.type, bg::TYPE_INT);
    }
    Value empty;
    // Even an empty result gets the minimum 32-byte buffer.
    ASSERT_TRUE(empty.set(0, "%s", ""));
    EXPECT_STREQ(empty.text, "");
    EXPECT_EQ(empty.text_size, 32);
}

TEST(ValueSet, ArgumentsMayPointIntoTheOldText)
{
    Value v("abc");
    // Both arguments point into the buffer being replaced. set must finish formatting before it
    // releases the old text.
    ASSERT_TRUE(v.set(0, "%s-%s", v.text, v.text));
    EXPECT_STREQ(v.text, "abc-abc");
}

TEST(ValueGet, ScansTheText)
{
    Value v;
    int number = 0;
    // get returns null when there is no text or no format. Otherwise it returns the text pointer.
    EXPECT_EQ(v.get("%d", &number), nullptr);
    v.set(0, "%d %s", 41, "w");
    EXPECT_EQ(v.get(nullptr), nullptr);
    char word[4] = {};
    EXPECT_EQ(v.get("%d %3s", &number, word), v.text);
    EXPECT_EQ(number, 41);
    EXPECT_STREQ(word, "w");
}

TEST(ValueArgv, StoresTrimmedCopiesAndKeepsNulls)
{
    Value v(5);
    // A count of zero with a null list returns 0 and leaves the value untouched, kind included.
    EXPECT_EQ(v.set_argv(0, nullptr), 0);
    EXPECT_EQ(v.argv, nullptr);
    EXPECT_EQ(v.type, bg::TYPE_INT);

    // Entries are trimmed of spaces, tabs, CR and LF, so the third becomes "". A null entry stays
    // null. Each string is a new copy.
    const char* list[] = {"  a b\t", nullptr, " \r\n "};
    ASSERT_EQ(v.set_argv(3, list), 3);
    EXPECT_EQ(v.type, bg::TYPE_ARGV);
    char** out = nullptr;
    ASSERT_EQ(v.get_argv(&out), 3);
    EXPECT_STREQ(out[0], "a b");
    EXPECT_EQ(out[1], nullptr);
    EXPECT_STREQ(out[2], "");
    EXPECT_NE(out[0], list[0]);
    // In the text form, entries are joined by '\n', and the null entry and the empty one both come
    // out empty.
    EXPECT_EQ(v.write(), "[argv]a b\n\n");

    // Its own list as the source.
    ASSERT_EQ(v.set_argv(v.argc, const_cast<const char**>(v.argv)), 3);
    EXPECT_STREQ(v.argv[0], "a b");

    v.clear_argv();
    EXPECT_EQ(v.type, bg::TYPE_NONE);
    EXPECT_EQ(v.argc, 0);
    EXPECT_EQ(v.argv, nullptr);
}

TEST(ValueArgv, LineSplitsAtLineFeeds)
{
    Value v;
    EXPECT_FALSE(v.set_argv_line(nullptr));
    EXPECT_FALSE(v.set_argv_line("x"));
    // Empty lines are skipped, so "\none\n\ntwo words\nthree" yields three entries.
    ASSERT_TRUE(v.set_argv_line("\none\n\ntwo words\nthree"));
    ASSERT_EQ(v.argc, 3);
    EXPECT_STREQ(v.argv[1], "two words");
    // Input that is only line feeds fails and also clears the previous list and kind.
    EXPECT_FALSE(v.set_argv_line("\n\n"));
    EXPECT_EQ(v.argc, 0);
    EXPECT_EQ(v.type, bg::TYPE_NONE);
}

TEST(ValueCopy, IsDeepAndCopiesEveryByte)
{
    const char bytes[] = {'a', '\0', 'b', '\0', 'c'};
    Value source;
    source.type = bg::TYPE_STR;
    // The five bytes hold embedded NULs, so the copy must go by text_size, not by string length.
    ASSERT_TRUE(source.set_bytes(bytes, sizeof bytes));

    Value copy(source);
    ASSERT_EQ(copy.text_size, 5);
    EXPECT_NE(copy.text, source.text);
    EXPECT_EQ(std::string(copy.text, 5), std::string(bytes, 5));
    EXPECT_EQ(copy.type, bg::TYPE_STR);

    const char* list[] = {"x", "y"};
    Value listed;
    listed.set_argv(2, list);
    Value assigned(1.5);
    // Assigning over a double must replace the kind as well as deep-copy the list.
    assigned = listed;
    ASSERT_EQ(assigned.argc, 2);
    EXPECT_NE(assigned.argv, listed.argv);
    EXPECT_STREQ(assigned.argv[1], "y");
    EXPECT_EQ(assigned.type, bg::TYPE_ARGV);

    Value& self = assigned;
    // Self-assignment must not free the list before it is copied.
    assigned = self;
    EXPECT_STREQ(assigned.argv[0], "x");

    Value wide(-123456789012LL);
    Value wideCopy;
    wideCopy.copyValue(&wide);
    EXPECT_EQ(wideCopy.data.lld, -123456789012LL);
    EXPECT_EQ(wideCopy.type, bg::TYPE_INT64);
}

TEST(ValueError, MessagesAndKinds)
{
    // A value with a real kind reports "<no err>". TYPE_NONE without text reports "<invalid>", and
    // one with text reports that text.
    EXPECT_STREQ(Value(5).errorMsg(), "<no err>");
    EXPECT_STREQ(Value().errorMsg(), "<invalid>");
    EXPECT_STREQ(Value::ErrorValue("boom").errorMsg(), "boom");
    EXPECT_EQ(Value::ErrorValue(nullptr).text, nullptr);

    Value v("text");
    // setErrorMsg turns any value into TYPE_NONE carrying the message. A null message clears the
    // text and returns false.
    EXPECT_TRUE(v.setErrorMsg("bad"));
    EXPECT_EQ(v.type, bg::TYPE_NONE);
    EXPECT_STREQ(v.errorMsg(), "bad");
    EXPECT_FALSE(v.setErrorMsg(nullptr));
    EXPECT_EQ(v.text, nullptr);
}

TEST(ValueMapTest, LookupsAndInsertion)
{
    ValueMap map;
    EXPECT_EQ(map.type, bg::TYPE_MAP);
    // Without the overwrite flag a second insert of "a" fails and keeps 1. With the flag it
    // replaces the value with 3.
    EXPECT_TRUE(map.insert_data("a", Value(1), false));
    EXPECT_FALSE(map.insert_data("a", Value(2), false));
    EXPECT_EQ(map["a"].data.i, 1);
    EXPECT_TRUE(map.insert_data("a", Value(3), true));
    EXPECT_EQ(map.get_data("a", Value()).data.i, 3);

    // A missing key with an empty default returns an error value with a fixed message. A non-empty
    // default comes back unchanged. Neither lookup adds the key.
    const Value missing = map.get_data("nope", Value());
    EXPECT_EQ(missing.type, bg::TYPE_NONE);
    EXPECT_STREQ(missing.errorMsg(), "'key' not exist ...");
    EXPECT_EQ(map.get_data("nope", Value(9)).data.i, 9);
    EXPECT_EQ(map.values.count("nope"), 0u);

    // The non-const operator[] inserts a TYPE_NONE entry for a missing key.
    map["b"];
    EXPECT_EQ(map.values.count("b"), 1u);
    EXPECT_EQ(map.values["b"].type, bg::TYPE_NONE);
}

TEST(ValueMapTest, ConstLookupOfMissingKeyReportsAndInsertsNothing)
{
    ValueMap map({{"k", Value("v")}});
    const ValueMap& view = map;
    testing::internal::CaptureStderr();
    // The const operator[] writes a line to stderr for a missing key and returns a TYPE_NONE value
    // without inserting.
    const Value& missing = view["absent"];
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "== invalid, key = absent\n");
    EXPECT_EQ(missing.type, bg::TYPE_NONE);
    EXPECT_EQ(map.values.size(), 1u);
    EXPECT_STREQ(view["k"].text, "v");
}

TEST(ValueMapTest, CopiesAreDeep)
{
    ValueMap map({{"s", Value("one")}});
    ValueMap copy(map);
    ValueMap assigned;
    assigned = map;
    // Changing the source after copying must not reach either copy. A map has no entry in
    // write()'s table, so it writes "<null>".
    map["s"] = Value("changed");
    EXPECT_STREQ(copy["s"].text, "one");
    EXPECT_STREQ(assigned["s"].text, "one");
    EXPECT_EQ(assigned.type, bg::TYPE_MAP);
    EXPECT_EQ(assigned.write(), "<null>");
}

}  // namespace
