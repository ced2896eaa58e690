/*
 * Checks the Bridge_B module base on its own: how it stores its name, and how send_msg and
 * set_event_filter reach the Bridge_A admin given at construction. Module supplies trivial
 * overrides, and RecordingRouter stands in as the admin, keeping the arguments it receives and one
 * filter.
 */
#include "tessel/bridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Module : public bg::Bridge_B {
public:
    using Bridge_B::Bridge_B;
    bool init() override { return true; }
    bool start() override { return true; }
    bool uninit() override { return true; }
    bg::Value process(const char*, bg::MSG_DATA) override { return bg::Value(1); }
};

// Records what reaches the router so the module side's forwarding can be checked alone.
class RecordingRouter : public bg::Bridge_A {
public:
    bool init() override { return true; }
    bool start() override { return true; }
    bool uninit() override { return true; }
    bg::Value process(const char*, bg::MSG_DATA) override { return bg::Value(); }
    bg::Value send_msg(const char* from_who, const char* to, bg::MSG_DATA m) override
    {
        from = from_who;
        target = to;
        id = m.id;
        // 7 lets the test tell that the answer came from this router.
        return bg::Value(7);
    }
    bg::EventFilter set_event_filter(bg::EventFilter f) override
    {
        bg::EventFilter before = filter;
        // A null filter leaves the current one in place; the previous filter is returned either
        // way.
        if (f != nullptr) {
            filter = f;
        }
        return before;
    }
    bool filter_event(const bg::MSG_DATA&) override { return false; }

    std::string from;
    std::string target;
    int id = -1;
    bg::EventFilter filter = nullptr;
};

bool anyFilter(const bg::MSG_DATA&)
{
    return true;
}

TEST(ComponentBase, NameIsCutTo31CharactersAndZeroPadded)
{
    Module m;
    m.setName("0123456789012345678901234567890123456789");
    EXPECT_EQ(std::string(m.name), "0123456789012345678901234567890");
    m.setName("ab");
    EXPECT_STREQ(m.name, "ab");
    // The rest of the buffer is zeroed, not just the byte after "ab".
    for (int i = 2; i < bg::kInstanceNameSize; ++i) {
        EXPECT_EQ(m.name[i], '\0') << i;
    }
}

TEST(ComponentBase, ModuleWithoutAdminCannotSend)
{
    Module m;
    bg::Value answer = m.send_msg("Anyone", bg::MSG_DATA{});
    EXPECT_EQ(answer.type, bg::TYPE_NONE);
    // Without an admin the answer has no type and carries the error text, and the filter call
    // returns null.
    EXPECT_STREQ(answer.errorMsg(), "Admin is null");
    EXPECT_EQ(m.set_event_filter(anyFilter), nullptr);
}

TEST(ComponentBase, PlainInterfaceSendAnswersNull)
{
    RecordingRouter router;
    bg::Interface& plain = router;
    // The qualified call skips the override and reaches Interface's own send_msg.
    bg::Value answer = plain.bg::Interface::send_msg("x", bg::MSG_DATA{});
    EXPECT_STREQ(answer.errorMsg(), "null");
}

TEST(ComponentBase, ModuleSendsThroughItsAdminUnderItsOwnName)
{
    RecordingRouter router;
    Module m(&router);
    m.setName("Alpha");
    bg::MSG_DATA msg;
    msg.id = 42;
    bg::Value answer = m.send_msg("Beta", msg);
    EXPECT_EQ(answer.type, bg::TYPE_INT);
    EXPECT_EQ(answer.data.i, 7);
    EXPECT_EQ(router.from, "Alpha");
    EXPECT_EQ(router.target, "Beta");
    EXPECT_EQ(router.id, 42);

    // The first call gets the router's initial null back. The null call then changes nothing and
    // returns anyFilter.
    EXPECT_EQ(m.set_event_filter(anyFilter), nullptr);
    EXPECT_EQ(m.set_event_filter(nullptr), &anyFilter);
}

}  // namespace
