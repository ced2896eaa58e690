#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace onscreen {

/// A colour as the screen shows it.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

/// True when every channel of `seen` lies within `tolerance` of `wanted`.
bool near(const Rgb& seen, const Rgb& wanted, int tolerance);

/// A private X server (Xvfb, no window manager) and a connection to it that watches what one
/// program shows: the largest window it maps, and the mean colour of a small square at that
/// window's centre, grabbed through shared memory so that polling every few ms stays cheap.
class PrivateScreen {
public:
    /// Starts Xvfb with a screen of `width` x `height`; throws std::runtime_error when it
    /// does not come up.
    PrivateScreen(int width, int height);
    ~PrivateScreen();
    PrivateScreen(const PrivateScreen&) = delete;
    PrivateScreen& operator=(const PrivateScreen&) = delete;

    /// The DISPLAY value for programs shown here, e.g. ":12".
    std::string display() const { return ":" + std::to_string(number_); }

    /// Polls every `pollMs` until the centre of the largest mapped window shows `colour`
    /// (within `tolerance`); the milliseconds since `startNs` (a monotonic clock reading), or
    /// a negative number after `timeoutMs`.
    double waitForColour(const Rgb& colour, int tolerance, long long startNs, int timeoutMs,
                         int pollMs = 2);
    /// The mean colour of the centre square of the largest mapped window; false without one.
    bool centreColour(Rgb* colour);

    /// Gives the watched window the keyboard and presses and releases the key named
    /// `keysym` (an X keysym name, e.g. "Right") through the XTEST extension.
    void pressKey(const char* keysym);

private:
    unsigned long largestWindow();

    pid_t server_ = -1;
    int number_ = -1;
    _XDisplay* x_ = nullptr;
    struct Grab;
    Grab* grab_ = nullptr;
};

/// A program started with its own environment on top of ours, ended by its process id.
class Program {
public:
    Program(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    /// Whether it is still running.
    bool running();

private:
    pid_t pid_ = -1;
    bool ended_ = false;  // reaped already: its id may belong to another process now
};

/// A monotonic clock reading in nanoseconds.
long long nowNs();

}  // namespace onscreen
