#include <gtest/gtest.h>

#include "update/version_offer.h"

namespace {

TEST(VersionOffer, ComparesDottedNumbersAsNumbers)
{
    const struct {
        const char* own;
        const char* service;
        bool offered;
    } cases[] = {
        {"2.9", "2.10", true},  // character order would say 2.10 is older
        {"1.0.1", "1.0.2", true},
        {"1.0.2", "1.0.2", false},
        {"1.0.3", "1.0.2", false},
        {"1.10", "1.9", false},
        {"1.2", "1.2.0", false},  // trailing zeros do not make a version newer
        {"1.2.0", "1.2", false},
        {"1.2", "1.2.1", true},
        {" 1.0.1", "1.0.2 ", true},
        {"1.0.1", "", false},  // the service named no version
        {"1.0.1", "latest", false},
        {"", "1.0.0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(updatecheck::serviceOffersUpdate(QString::fromUtf8(c.own),
                                                   QString::fromUtf8(c.service)),
                  c.offered)
            << "own " << c.own << ", service " << c.service;
    }
}

}  // namespace
