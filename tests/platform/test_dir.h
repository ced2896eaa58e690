/*
 * Gives each test a unique mkdtemp folder under $TMPDIR, or /tmp when that is unset or empty,
 * throwing if creation fails; the destructor removes the whole tree ignoring errors, and copying
 * is disabled so one owner deletes it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh folder below $TMPDIR for one test, removed afterwards.
class TestDir {
public:
    TestDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/platform-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TestDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
