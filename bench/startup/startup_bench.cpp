// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// startup_bench PROGRAM [ARGS...]
//
// Starts PROGRAM on the X display in $DISPLAY and prints one line once its window shows its first
// painted frame:
//
//     pid=<pid> window=<X window id> startup_ms=<milliseconds from exec to that frame>
//
// then waits for PROGRAM to end and exits with its status. The clock starts in the child just
// before exec, so the figure covers the dynamic loader, the toolkit's start-up and the first paint.
// A frame counts as painted when the window's pixels are not all one colour: before the program
// paints, an X window shows the (black, with Xvfb -br) background behind it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>

namespace {

constexpr int TimeoutMs = 30000;

std::int64_t monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t {now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The pid a client wrote into _NET_WM_PID, or -1 when the window has none.
long windowPid(Display *display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data)
            == Success
        && data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        }
        XFree(data);
    }
    return pid;
}

// True when the window's pixels are not all the same colour.
bool isPainted(Display *display, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return false;
    }
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    bool painted = false;
    for (int y = 0; y < image->height && !painted; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if (XGetPixel(image, x, y) != first) {
                painted = true;
                break;
            }
        }
    }
    XDestroyImage(image);
    return painted;
}

// A window that is destroyed while being inspected must not end the watcher.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Forks PROGRAM; returns its pid and the monotonic time read in the child just before exec.
pid_t launch(char **argv, std::int64_t *execNs)
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const std::int64_t now = monotonicNs();
        (void)!write(channel[1], &now, sizeof now);
        execvp(argv[0], argv);
        const int error = errno;
        (void)!write(channel[1], &error, sizeof error);
        _exit(127);
    }
    close(channel[1]);
    int error = 0;
    const bool started = pid > 0 && read(channel[0], execNs, sizeof *execNs) == sizeof *execNs
        && read(channel[0], &error, sizeof error) == 0;
    close(channel[0]);
    if (!started) {
        std::fprintf(stderr, "startup_bench: cannot start %s: %s\n", argv[0],
                     std::strerror(error != 0 ? error : errno));
        return -1;
    }
    return pid;
}

int waitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_bench: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    // Watch before launching, so the program's window cannot be mapped unseen.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    std::int64_t execNs = 0;
    const pid_t pid = launch(argv + 1, &execNs);
    if (pid < 0) {
        return 127;
    }

    Window window = None;
    Damage damage = None;
    std::int64_t paintedNs = 0;
    const std::int64_t deadlineNs = execNs + std::int64_t {TimeoutMs} * 1'000'000;
    while (paintedNs == 0) {
        if (XPending(display) == 0) {
            pollfd connection {ConnectionNumber(display), POLLIN, 0};
            const auto leftMs = static_cast<int>((deadlineNs - monotonicNs()) / 1'000'000);
            if (leftMs <= 0 || poll(&connection, 1, leftMs) == 0) {
                std::fprintf(stderr, "startup_bench: no painted window within %d ms\n", TimeoutMs);
                kill(pid, SIGTERM);
                waitForExit(pid);
                return 1;
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        // The time the X server's report reached us: the frame was on screen no later than this.
        const std::int64_t eventNs = monotonicNs();
        if (window == None && event.type == MapNotify && !event.xmap.override_redirect
            && event.xmap.event == DefaultRootWindow(display)) {
            const long owner = windowPid(display, event.xmap.window);
            if (owner == pid || owner == -1) {
                window = event.xmap.window;
                damage = XDamageCreate(display, window, XDamageReportNonEmpty);
                // Pixels drawn between the map and the damage object are caught here.
                if (isPainted(display, window)) {
                    paintedNs = eventNs;
                }
            }
        } else if (window != None && event.type == damageEvent + XDamageNotify) {
            XDamageSubtract(display, damage, None, None);
            if (isPainted(display, window)) {
                paintedNs = eventNs;
            }
        }
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);

    std::printf("pid=%d window=%lu startup_ms=%.1f\n", static_cast<int>(pid), window,
                static_cast<double>(paintedNs - execNs) / 1e6);
    std::fflush(stdout);
    return waitForExit(pid);
}
