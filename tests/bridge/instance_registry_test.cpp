/*
 * Tests the process-wide registry that maps names to pointers: replacing an entry, missing names,
 * case sensitivity, the exception a null name raises, keys built from typeid, and walking the
 * entries while erasing them. The registry is global, so the fixture empties it before and after
 * each test. Members a, b and c only supply three distinct addresses to store.
 */
#include "tessel/instance.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class InstanceRegistry : public ::testing::Test {
protected:
    void SetUp() override { bg::clearInstance(); }
    void TearDown() override { bg::clearInstance(); }

    int a = 1;
    int b = 2;
    int c = 3;
};

struct LocalType {};

TEST_F(InstanceRegistry, ReplacingANameKeepsOneEntry)
{
    bg::setInstance("a", &a);
    bg::setInstance("a", &b);
    EXPECT_EQ(bg::getInstanceCount(), 1);
    EXPECT_EQ(bg::getInstance("a"), &b);
}

TEST_F(InstanceRegistry, MissingNamesAreNullAndEraseCountsWhatWent)
{
    bg::setInstance("a", &a);
    EXPECT_EQ(bg::getInstance("missing"), nullptr);
    EXPECT_EQ(bg::eraseInstance("missing"), 0);
    EXPECT_EQ(bg::eraseInstance("a"), 1);
    EXPECT_EQ(bg::getInstanceCount(), 0);
}

TEST_F(InstanceRegistry, NamesAreCaseSensitive)
{
    bg::setInstance("Admin", &a);
    EXPECT_EQ(bg::getInstance("admin"), nullptr);
    bg::setInstance("admin", &b);
    EXPECT_EQ(bg::getInstanceCount(), 2);
}

TEST_F(InstanceRegistry, NullNameThrowsTheStringLibraryError)
{
    // Unary + turns each captureless lambda into a plain function pointer, so all three share one
    // type in the initializer list.
    for (auto call : {+[] { bg::setInstance(static_cast<const char*>(nullptr), nullptr); },
                      +[] { bg::getInstance(static_cast<const char*>(nullptr)); },
                      +[] { bg::eraseInstance(nullptr); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            // The expected text is libstdc++'s message for building a std::string from a null
            // pointer.
            EXPECT_STREQ(e.what(), "basic_string::_M_construct null not valid");
        }
    }
}

// A typeid key is the mangled name with any leading '*' removed, so the string lookup finds the
// same entry and the count stays 1.
TEST_F(InstanceRegistry, TypeKeysAreTheMangledNameWithoutStar)
{
    bg::setInstance(typeid(LocalType), &a);
    EXPECT_EQ(bg::getInstance(typeid(LocalType)), &a);
    std::string key = typeid(LocalType).name();
    if (key[0] == '*') {
        key.erase(0, 1);
    }
    EXPECT_EQ(bg::getInstance(key.c_str()), &a);
    EXPECT_EQ(bg::getInstanceCount(), 1);
}

void collect(const char* name, void*, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(name);
}

// The name is copied before erasing, since it may point into the entry being erased.
void collectAndErase(const char* name, void*, void* user)
{
    const std::string key = name;
    static_cast<std::vector<std::string>*>(user)->push_back(key);
    bg::eraseInstance(key.c_str());
}

TEST_F(InstanceRegistry, WalkIsInByteOrderAndSurvivesErasingTheCurrentEntry)
{
    bg::setInstance("b", &b);
    bg::setInstance("Z", &c);
    bg::setInstance("a", &a);

    std::vector<std::string> seen;
    bg::travellInstance(collect, &seen);
    // Uppercase 'Z' (0x5A) sorts before 'a' (0x61), so byte order gives Z, a, b rather than
    // alphabetical order.
    EXPECT_EQ(seen, (std::vector<std::string>{"Z", "a", "b"}));

    seen.clear();
    bg::travellInstance(collectAndErase, &seen);
    // The walk continues after the current entry is erased and still visits all three.
    EXPECT_EQ(seen, (std::vector<std::string>{"Z", "a", "b"}));
    EXPECT_EQ(bg::getInstanceCount(), 0);
}

}  // namespace
