/*
 * Starts a private Xvfb server as a child process, connects to it, and samples what is on screen.
 * centreColour finds the largest visible top-level window, copies a 16×16 square at its centre
 * through a shared-memory image, and averages that square's colour. waitForColour repeats this
 * until the average comes within a tolerance of a wanted colour, and pressKey focuses the same
 * window and sends a fake key press and release. Program runs another command with extra
 * environment entries, discards its output, and ends it on destruction. The constructor sets up
 * the one shared image that every grab reuses.
 */
#include "PrivateScreen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace onscreen {

namespace {

// The square whose mean colour is compared: large enough to average out a photo's grain.
constexpr int kSquare = 16;
// The longest wait, in milliseconds, for Xvfb to report its display number.
constexpr int kServerStartMs = 10000;
// The time after SIGTERM before SIGKILL, polled every 10 ms.
constexpr int kEndGraceMs = 2000;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ends `pid`: asked first, forced after a grace period; reaped either way.
void endProcess(pid_t pid)
{
    // A pid of zero or below means no child was started. kill(0, …) would signal this whole
    // process group, and kill(-1, …) every process that may be signalled.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    for (int waited = 0; waited < kEndGraceMs; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        sleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Scales one channel of a pixel to 0–255 through its mask. For a mask of 0xF800 the shift is 11
// and the maximum is 31, so a value of 16 gives 16·255/31 = 131. A zero mask returns 0 and so
// avoids an endless shift loop.
int channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (!((mask >> shift) & 1)) {
        ++shift;
    }
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = mask >> shift;
    return int(value * 255 / maximum);
}

}  // namespace

// Each of the three channels must lie within tolerance, bounds included.
bool near(const Rgb& seen, const Rgb& wanted, int tolerance)
{
    return std::abs(seen.r - wanted.r) <= tolerance && std::abs(seen.g - wanted.g) <= tolerance
           && std::abs(seen.b - wanted.b) <= tolerance;
}

// The steady clock is monotonic, so deadlines built from it are not moved by changes to the wall
// clock.
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Holds the segment and the image over it, both created once in the constructor.
struct PrivateScreen::Grab {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
};

PrivateScreen::PrivateScreen(int width, int height)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeFds[1]);
    server_ = fork();
    // The child closes the read end, silences stdout and stderr, and runs Xvfb with a 24-bit
    // screen. If exec fails, _exit(127) leaves the child without running the parent's exit
    // handlers.
    if (server_ == 0) {
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read return 0 if Xvfb exits without writing;
    // otherwise the loop could only end at the deadline.
    close(pipeFds[1]);
    // Xvfb writes its display number and a newline once it accepts connections.
    std::string number;
    char c = 0;
    const long long deadline = nowNs() + kServerStartMs * 1000000LL;
    // Non-blocking reads keep the deadline checked: an empty pipe returns -1 and the loop sleeps 5
    // ms before trying again.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    while (nowNs() < deadline) {
        const ssize_t got = read(pipeFds[0], &c, 1);
        if (got == 1) {
            if (c == '\n') {
                break;
            }
            number += c;
        } else if (got == 0) {
            break;
        } else {
            sleepMs(5);
        }
    }
    close(pipeFds[0]);
    // An empty number means a timeout, or an end of file before any digit arrived.
    if (number.empty()) {
        endProcess(server_);
        throw std::runtime_error("Xvfb did not start");
    }
    number_ = std::stoi(number);
    x_ = XOpenDisplay(display().c_str());
    if (!x_ || !XShmQueryExtension(x_)) {
        endProcess(server_);
        throw std::runtime_error("no connection with shared memory to " + display());
    }
    grab_ = new Grab;
    const int screenNumber = DefaultScreen(x_);
    // The image is created without data. Its data pointer is then aimed at a fresh SysV segment of
    // bytes_per_line × 16 bytes.
    grab_->image = XShmCreateImage(x_, DefaultVisual(x_, screenNumber),
                                   unsigned(DefaultDepth(x_, screenNumber)), ZPixmap, nullptr,
                                   &grab_->segment, kSquare, kSquare);
    grab_->segment.shmid = shmget(IPC_PRIVATE, size_t(grab_->image->bytes_per_line) * kSquare,
                                  IPC_CREAT | 0600);
    grab_->segment.shmaddr = grab_->image->data =
        static_cast<char*>(shmat(grab_->segment.shmid, nullptr, 0));
    grab_->segment.readOnly = False;
    XShmAttach(x_, &grab_->segment);
    // The sync makes the server attach before the segment is marked for removal below. Marking it
    // first could destroy the segment before the server joins it.
    XSync(x_, False);
    // Marked for removal now: it goes when both sides detach, even if this process dies.
    shmctl(grab_->segment.shmid, IPC_RMID, nullptr);
}

PrivateScreen::~PrivateScreen()
{
    // x_ is non-null only after a constructor that completed, so grab_ exists too. The server
    // detaches before this process frees the image and unmaps the segment.
    if (x_) {
        XShmDetach(x_, &grab_->segment);
        XDestroyImage(grab_->image);  // frees the structure; the segment is detached below
        shmdt(grab_->segment.shmaddr);
        delete grab_;
        XCloseDisplay(x_);
    }
    endProcess(server_);
}

// Looks only at the root's direct children that are viewable, keeping the first one with the
// largest area. It returns 0 if there is none. The area is computed in long so that it cannot
// overflow int.
unsigned long PrivateScreen::largestWindow()
{
    Window root = DefaultRootWindow(x_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // root is reused here as an output argument.
    if (!XQueryTree(x_, root, &root, &parent, &children, &count)) {
        return 0;
    }
    Window largest = 0;
    long largestArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x_, children[i], &attributes) && attributes.map_state == IsViewable
            && long(attributes.width) * attributes.height > largestArea) {
            largestArea = long(attributes.width) * attributes.height;
            largest = children[i];
        }
    }
    if (children) {
        XFree(children);
    }
    return largest;
}

bool PrivateScreen::centreColour(Rgb* colour)
{
    const Window window = largestWindow();
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(x_, window, &attributes)) {
        return false;
    }
    const int screenWidth = DisplayWidth(x_, DefaultScreen(x_));
    const int screenHeight = DisplayHeight(x_, DefaultScreen(x_));
    // Centres the square on the window and clamps it inside the screen. For a window at x = 1270
    // of width 20 on a 1280-wide screen, 1270 + 10 − 8 = 1272 is clamped to 1264.
    const int x = std::max(0, std::min(attributes.x + attributes.width / 2 - kSquare / 2, screenWidth - kSquare));
    const int y = std::max(0, std::min(attributes.y + attributes.height / 2 - kSquare / 2, screenHeight - kSquare));
    if (!XShmGetImage(x_, DefaultRootWindow(x_), grab_->image, x, y, AllPlanes)) {
        return false;
    }
    long r = 0, g = 0, b = 0;
    for (int row = 0; row < kSquare; ++row) {
        for (int column = 0; column < kSquare; ++column) {
            const unsigned long pixel = XGetPixel(grab_->image, column, row);
            r += channel(pixel, grab_->image->red_mask);
            g += channel(pixel, grab_->image->green_mask);
            b += channel(pixel, grab_->image->blue_mask);
        }
    }
    constexpr int kPixels = kSquare * kSquare;
    *colour = Rgb{int(r / kPixels), int(g / kPixels), int(b / kPixels)};
    return true;
}

double PrivateScreen::waitForColour(const Rgb& colour, int tolerance, long long startNs,
                                    int timeoutMs, int pollMs)
{
    // The deadline counts from the caller's startNs, so time spent before this call uses up the
    // timeout. A failed grab simply tries again on the next poll.
    const long long deadline = startNs + timeoutMs * 1000000LL;
    while (nowNs() < deadline) {
        Rgb seen;
        if (centreColour(&seen) && near(seen, colour, tolerance)) {
            // Returns the milliseconds since startNs, or -1 below once the deadline has passed.
            return (nowNs() - startNs) / 1e6;
        }
        sleepMs(pollMs);
    }
    return -1;
}

void PrivateScreen::pressKey(const char* keysym)
{
    const Window window = largestWindow();
    if (window) {
        XSetInputFocus(x_, window, RevertToParent, CurrentTime);
        // The sync makes the focus change take effect before the key events are sent. With no
        // window, the keys go to whatever has focus.
        XSync(x_, False);
    }
    const KeyCode code = XKeysymToKeycode(x_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XFlush(x_);
}

Program::Program(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    pid_ = fork();
    // In the child, putenv keeps the pointer it is given, so each entry is duplicated. The
    // argument pointers point into the child's own copy of argv, and execvp searches PATH. If fork
    // fails, pid_ is negative and both running() and the destructor treat the program as absent.
    if (pid_ == 0) {
        for (const std::string& entry : environment) {
            putenv(strdup(entry.c_str()));
        }
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

Program::~Program()
{
    // A child that has already been reaped is skipped, since its pid may belong to another process
    // by now.
    if (!ended_) {
        endProcess(pid_);
    }
}

bool Program::running()
{
    // Reaps the child once it has exited, and ended_ records this so later calls never wait on a
    // reaped pid again.
    if (!ended_ && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ended_ = true;
    }
    return !ended_ && pid_ > 0;
}

}  // namespace onscreen
