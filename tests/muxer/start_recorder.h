/*
 * Stores every (code, message) pair a muxer passes to onStarted, in arrival order; `user` must
 * point at the StartRecorder, and a null message is kept as an empty string.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace muxer_test {

/// Collects what a muxer reports through onStarted.
struct StartRecorder {
    struct Report {
        int32_t code;
        std::string message;
    };
    std::vector<Report> reports;

    static void onStarted(int32_t code, const char* message, void* user)
    {
        static_cast<StartRecorder*>(user)->reports.push_back({code, message ? message : ""});
    }
};

}  // namespace muxer_test
