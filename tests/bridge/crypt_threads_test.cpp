#include "tessel/crypt.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The AES tables are built on the first key set-up of the process; threads that race to it
// must all see complete tables. Each test runs in a fresh process, so this is the first use.
TEST(CryptThreads, FirstKeySetUpFromManyThreadsAgrees)
{
    constexpr int kThreads = 4;
    bg::Crypt crypt;
    const std::string key(16, 'k');
    const std::string plain = "shared first use";
    std::vector<std::string> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            bool ok = false;
            const std::string text = crypt.aesEncrypt(plain, key, &ok);
            const std::string back = crypt.aesDecrypt(text, key, &ok);
            results[static_cast<size_t>(t)] = ok ? back : "failed";
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, plain);
}

}  // namespace
