/*
 * Tests for the bg::Data key-value bus: storing and reading values, refusing null keys, per-key
 * listeners and filters, publish order, id numbering, duplicate and removal messages, callbacks
 * that re-enter the bus, encode/decode, dump output, use from two threads, and create/destroy.
 * Each test gets a fresh DataBusTest fixture and so a bus of its own. Listeners are built by
 * recorder and report through record into the global calls vector, which SetUp empties. Filters
 * are registered with an empty or null key and hear every published key after that key's own
 * listeners.
 */
#include "tessel/datas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// What the listeners of one test saw, in order: "<tag>:<key>=<value text>".
std::vector<std::string> calls;

// The tag comes from ctx1, which recorder sets to a string literal, and value.write() supplies the
// typed text form, for example "first:k=[i]5" for an int 5 published on "k".
void record(const char* key, const bg::Value& value, const bg::ValChangedCtx& ctx)
{
    calls.push_back(std::string(static_cast<const char*>(ctx.ctx1)) + ":" + key + "=" + value.write());
}

// With priId 0 the bus picks the id itself; the tests pass a nonzero priId only to trigger the
// duplicate-id check.
bg::ValChangedCtx recorder(const char* tag, int priId = 0)
{
    bg::ValChangedCtx rec;
    rec.cb_func = record;
    // ctx1 takes a non-const pointer, so the literal's constness is cast away; record only reads
    // it back as const char*.
    rec.ctx1 = const_cast<char*>(tag);
    rec.pri_id = priId;
    return rec;
}

class DataBusTest : public testing::Test {
protected:
    // calls is shared by every test in the process, so without this one test's notifications would
    // show up in the next.
    void SetUp() override { calls.clear(); }
    bg::Data bus;
};

TEST_F(DataBusTest, SetKeepsOrReplacesAndGetFallsBackToTheDefault)
{
    // With overwrite false, set succeeds only for a new key: the second call returns false and 1
    // stays stored until the overwriting set of 3.
    EXPECT_TRUE(bus.set("k", bg::Value(1), false));
    EXPECT_FALSE(bus.set("k", bg::Value(2), false));
    EXPECT_EQ(bus.get("k", bg::Value()).data.i, 1);
    EXPECT_TRUE(bus.set("k", bg::Value(3), true));
    EXPECT_EQ(bus.get("k", bg::Value()).data.i, 3);

    // A missing key returns the default unchanged, with its string type and text.
    const bg::Value def("fallback");
    const bg::Value got = bus.get("missing", def);
    EXPECT_EQ(got.type, bg::TYPE_STR);
    EXPECT_STREQ(got.text, "fallback");

    EXPECT_TRUE(bus.has("k"));
    EXPECT_TRUE(bus.erase("k"));
    EXPECT_FALSE(bus.erase("k"));
    EXPECT_FALSE(bus.has("k"));
}

TEST_F(DataBusTest, NullKeysAreRefusedWithoutThrowing)
{
    EXPECT_EQ(bus.get(nullptr, bg::Value(7)).data.i, 7);
    EXPECT_FALSE(bus.set(nullptr, bg::Value(1), true));
    EXPECT_FALSE(bus.has(nullptr));
    EXPECT_FALSE(bus.erase(nullptr));
    bus.addListener(nullptr, recorder("filter"));
    EXPECT_EQ(bus.publish(nullptr, bg::Value(1), true), bg::kPublishDone);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DataBusTest, PublishCallsKeyListenersInOrderThenFilters)
{
    // Ids come from one counter starting at 101, shared by key listeners and filters, in
    // registration order.
    EXPECT_EQ(bus.addListener("k", recorder("first")), 101);
    EXPECT_EQ(bus.addListener("", recorder("filter")), 102);
    EXPECT_EQ(bus.addListener("k", recorder("second")), 103);
    EXPECT_EQ(bus.addListener("other", recorder("other")), 104);

    EXPECT_EQ(bus.publish("k", bg::Value(5), true), bg::kPublishDone);
    // Listeners of "k" run in registration order and filters after them; the "other" listener is
    // not called.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:k=[i]5", "second:k=[i]5", "filter:k=[i]5"}));

    // The value is kept without overwrite, and then nobody hears of it.
    calls.clear();
    // On an existing key, a publish without overwrite still returns kPublishDone but stores
    // nothing and notifies no one.
    EXPECT_EQ(bus.publish("k", bg::Value(6), false), bg::kPublishDone);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bus.get("k", bg::Value()).data.i, 5);

    // set stores without notifying.
    EXPECT_TRUE(bus.set("fresh", bg::Value(1), false));
    EXPECT_TRUE(calls.empty());
}

TEST_F(DataBusTest, DuplicateIdsAreRefusedWithAWarning)
{
    ASSERT_EQ(bus.addListener("k", recorder("a")), 101);
    CaptureStderr();
    // A duplicate id on the same key returns the existing id and prints the warning; "dup" is
    // never added, so the publish below reaches only "a" and "f".
    EXPECT_EQ(bus.addListener("k", recorder("dup", 101)), 101);
    EXPECT_EQ(GetCapturedStderr(), "[Listener] (Warnning): data-listener 'key=k, id=101' already exist !\n\n");
    // The same id on another key is no duplicate; the stored id is always a new one.
    EXPECT_EQ(bus.addListener("j", recorder("b", 101)), 102);

    ASSERT_EQ(bus.addListener(nullptr, recorder("f")), 103);
    CaptureStderr();
    // Filters are checked for duplicates among themselves; a null key and an empty key both
    // address the filter list.
    EXPECT_EQ(bus.addListener("", recorder("f2", 103)), 103);
    EXPECT_EQ(GetCapturedStderr(), "[Listener] (Warnning): data-filter 'id=103' already exist !\n\n");

    bus.publish("k", bg::Value(1), true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:k=[i]1", "f:k=[i]1"}));
}

TEST_F(DataBusTest, RemovingListenersAndFilters)
{
    const int listener = bus.addListener("k", recorder("l"));
    const int filter = bus.addListener("", recorder("f"));
    EXPECT_TRUE(bus.hasListener("k"));
    EXPECT_TRUE(bus.hasListener(nullptr));
    EXPECT_FALSE(bus.hasListener("j"));

    CaptureStderr();
    // Unknown ids and filter ids given with a key fail without any message, because key listeners
    // and filters are kept apart.
    EXPECT_FALSE(bus.removeListener("k", 999));
    EXPECT_FALSE(bus.removeListener("k", filter));
    EXPECT_EQ(GetCapturedStderr(), "");

    CaptureStderr();
    EXPECT_TRUE(bus.removeListener("k", listener));
    EXPECT_TRUE(bus.removeListener(nullptr, filter));
    EXPECT_EQ(GetCapturedStderr(), "[Listener] remove data-listener 'key=k, id=101' OK !!!\n\n"
                                   "[Listener] remove data-filter 'id=102' OK !!!\n\n");
    EXPECT_FALSE(bus.hasListener("k"));
    EXPECT_FALSE(bus.hasListener(""));
    bus.publish("k", bg::Value(1), true);
    EXPECT_TRUE(calls.empty());
}

// A listener that changes the registry while being notified.
struct Reentrant {
    // The bus the callback changes, and the ids it removes from the key it is notified for.
    bg::Data* bus;
    int selfId = 0;
    int victimId = 0;
};

// Removes the listener registered after it, then itself, adds "late", and while the value is below
// 2 publishes "nested" with value + 1. Publishing 1 therefore causes exactly one nested publish,
// of 2.
void removeSelfAndVictim(const char* key, const bg::Value& value, const bg::ValChangedCtx& ctx)
{
    auto* r = static_cast<Reentrant*>(ctx.ctx2);
    calls.push_back(std::string("remover:") + key);
    r->bus->removeListener(key, r->victimId);
    r->bus->removeListener(key, r->selfId);
    r->bus->addListener(key, recorder("late"));
    if (value.data.i < 2)
        r->bus->publish("nested", bg::Value(value.data.i + 1), true);
}

TEST_F(DataBusTest, CallbacksMayChangeListenersAndPublishAgain)
{
    Reentrant state{&bus};
    bg::ValChangedCtx rec = recorder("remover");
    rec.cb_func = removeSelfAndVictim;
    rec.ctx2 = &state;
    bus.addListener("nested", recorder("nested"));
    state.selfId = bus.addListener("k", rec);
    state.victimId = bus.addListener("k", recorder("victim"));

    // Captured only to keep the removal messages out of the test output.
    CaptureStderr();
    bus.publish("k", bg::Value(1), true);
    GetCapturedStderr();
    // The removed listener is not called, the one added meanwhile waits for the next
    // publish, and the nested publish ran at once.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover:k", "nested:nested=[i]2"}));
    calls.clear();
    bus.publish("k", bg::Value(3), true);
    // The remover and the victim are gone, so only "late", added during the first publish, hears
    // 3.
    EXPECT_EQ(calls, (std::vector<std::string>{"late:k=[i]3"}));
}

TEST_F(DataBusTest, EncodeAndDecodeRoundTrip)
{
    // One sample of each value type: int, long long, double, string, bool and unsigned.
    const std::vector<bg::Value> samples = {bg::Value(42),         bg::Value(-7LL),   bg::Value(2.5),
                                            bg::Value("text with spaces"), bg::Value(true), bg::Value(3u)};
    for (const bg::Value& sample : samples) {
        const bg::Value encoded = bus.encode(sample);
        ASSERT_EQ(encoded.type, bg::TYPE_STR) << sample.write();
        // The encoded text must not contain the plain written form, and decoding must restore the
        // same written form, type tag included.
        EXPECT_EQ(std::string(encoded.text).find(sample.write()), std::string::npos);
        EXPECT_EQ(bus.decode(encoded).write(), sample.write());
    }
    // Error values pass through encode and decode unchanged.
    const bg::Value error = bg::Value::ErrorValue("broken");
    EXPECT_EQ(bus.encode(error).write(), error.write());
    EXPECT_EQ(bus.decode(error).write(), error.write());

    // Text that decode cannot read yields TYPE_NONE rather than an error value.
    const bg::Value garbage = bus.decode(bg::Value("%%% not base64 %%%"));
    EXPECT_EQ(garbage.type, bg::TYPE_NONE);
}

TEST_F(DataBusTest, DumpListsValuesListenersAndFilters)
{
    bus.set("b", bg::Value(2), true);
    bus.set("a", bg::Value("x"), true);
    bus.addListener("a", recorder("l"));
    bus.addListener("", recorder("f"));
    char* text = nullptr;
    size_t size = 0;
    // open_memstream gathers the output in memory; text and size are valid only after fclose, and
    // the buffer is released with free.
    FILE* f = open_memstream(&text, &size);
    bus.dump(f);
    // A null stream writes nothing, since the expected text holds a single dump.
    bus.dump(nullptr);
    std::fclose(f);
    const std::string out(text, size);
    std::free(text);
    char fn[32];
    // Callbacks are printed with %p, so the expected text formats record's address the same way.
    std::snprintf(fn, sizeof fn, "%p", reinterpret_cast<void*>(record));
    // Values are listed in key order, with "a" before "b" even though "b" was set first, then
    // listeners by key, then filters with ids 101 and 102.
    EXPECT_EQ(out, std::string("\n[Data] debug >>\n"
                               "a  -->  [str]x\n"
                               "b  -->  [i]2\n"
                               "---> Listener, key=a\n"
                               "--  cb_func=") + fn + ", pri_id=101\n"
                               "---> Filters:\n"
                               "--  cb_func=" + fn + ", pri_id=102\n\n");
}

void count(const char*, const bg::Value&, const bg::ValChangedCtx& ctx)
{
    // Adds one to the std::atomic<int> passed in ctx1.
    static_cast<std::atomic<int>*>(ctx.ctx1)->fetch_add(1);
}

// A worker stores answers while the GUI thread publishes and registers listeners, as the
// update check does; nothing may be lost or torn.
TEST_F(DataBusTest, WorkerStoresWhileAnotherThreadPublishes)
{
    // The worker stores 2000 distinct keys while this thread publishes 2000 times and adds a
    // listener every 100 rounds. Those listeners sit on other keys, so "signal" is heard exactly
    // once per publish.
    constexpr int kRounds = 2000;
    std::atomic<int> heard{0};
    bg::ValChangedCtx rec;
    rec.cb_func = count;
    rec.ctx1 = &heard;
    bus.addListener("signal", rec);

    std::thread worker([this] {
        for (int i = 0; i < kRounds; ++i)
            bus.set(("answer" + std::to_string(i)).c_str(), bg::Value(i), true);
    });
    for (int i = 0; i < kRounds; ++i) {
        bus.publish("signal", bg::Value(i), true);
        if (i % 100 == 0)
            bus.addListener(("late" + std::to_string(i)).c_str(), rec);
    }
    worker.join();

    EXPECT_EQ(heard.load(), kRounds);
    for (int i = 0; i < kRounds; ++i)
        ASSERT_EQ(bus.get(("answer" + std::to_string(i)).c_str(), bg::Value(-1)).data.i, i);
}

TEST_F(DataBusTest, CreateAndDestroy)
{
    // The created bus is separate from this one and numbers its ids from 101. destroy takes the
    // address of the pointer and sets it to null; calling it again with that null pointer must be
    // harmless.
    bg::Abstract_Datas* fresh = bus.create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->addListener("k", recorder("x")), 101);
    fresh->destroy(&fresh);
    EXPECT_EQ(fresh, nullptr);
    bus.destroy(&fresh);
}

}  // namespace
