// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "outputprobe.h"

#include <wayland-client.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ulmetra::app {

namespace {

// What a child reports: one record, written whole with a single write() and so never mixed with
// the other child's (a pipe keeps writes of up to PIPE_BUF bytes, at least 512, in one piece).
// A record is its side, the number of outputs and their widths and heights, as 32-bit integers.
// A child that learned nothing writes no record. Outputs beyond MaxOutputs, more than a desktop
// has, are left out.
enum class Side : std::int32_t { Wayland = 1, X11 = 2 };
constexpr std::size_t MaxOutputs = 16;
constexpr std::size_t MaxRecordInts = 2 + 2 * MaxOutputs;
static_assert(MaxRecordInts * sizeof(std::int32_t) <= 512);

void writeRecord(int fd, Side side, const std::vector<PixelSize> &outputs)
{
    const std::size_t count = std::min(outputs.size(), MaxOutputs);
    std::int32_t record[MaxRecordInts]
        = {static_cast<std::int32_t>(side), static_cast<std::int32_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        record[2 + 2 * i] = outputs[i].width;
        record[3 + 2 * i] = outputs[i].height;
    }
    const std::size_t bytes = (2 + 2 * count) * sizeof(std::int32_t);
    (void)!write(fd, record, bytes);
}

// The Wayland side: every wl_output's current mode.

struct WaylandOutput
{
    wl_output *output = nullptr;
    PixelSize currentMode;
};

void onOutputGeometry(void *, wl_output *, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, const char *, const char *, std::int32_t)
{ }

void onOutputMode(void *data, wl_output *, std::uint32_t flags, std::int32_t width,
                  std::int32_t height, std::int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<WaylandOutput *>(data)->currentMode = {width, height};
}

void onOutputDone(void *, wl_output *)
{ }
void onOutputScale(void *, wl_output *, std::int32_t)
{ }
void onOutputName(void *, wl_output *, const char *)
{ }
void onOutputDescription(void *, wl_output *, const char *)
{ }

// Bound at version 2, which sends the modes and a closing done; name and description (version 4)
// never come.
const wl_output_listener outputListener = {onOutputGeometry, onOutputMode, onOutputDone,
                                           onOutputScale,    onOutputName, onOutputDescription};

void onGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
              std::uint32_t version)
{
    if (std::strcmp(interface, wl_output_interface.name) != 0)
        return;
    auto &outputs = *static_cast<std::vector<std::unique_ptr<WaylandOutput>> *>(data);
    auto output = std::make_unique<WaylandOutput>();
    output->output = static_cast<wl_output *>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    wl_output_add_listener(output->output, &outputListener, output.get());
    outputs.push_back(std::move(output));
}

void onGlobalRemove(void *, wl_registry *, std::uint32_t)
{ }

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// libwayland's own complaints (no XDG_RUNTIME_DIR, no socket) would read as the program's.
void ignoreWaylandLog(const char *, va_list)
{ }

void reportWaylandOutputs(int fd)
{
    wl_log_set_handler_client(ignoreWaylandLog);
    // A socket the program inherited from the compositor that launched it belongs to Qt; this
    // connection must not speak on it.
    unsetenv("WAYLAND_SOCKET");
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return;
    std::vector<std::unique_ptr<WaylandOutput>> outputs;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &outputs);
    // The first round trip brings the globals and binds the outputs, the second their modes.
    if (wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0) {
        std::vector<PixelSize> modes;
        for (const auto &output : outputs) {
            if (output->currentMode.width > 0 && output->currentMode.height > 0)
                modes.push_back(output->currentMode);
        }
        writeRecord(fd, Side::Wayland, modes);
    }
    for (const auto &output : outputs)
        wl_output_destroy(output->output);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

// The X side: RandR's monitors (RandR 1.5), each the area of one output as X clients see it.
// A server without RandR 1.5 answers with no monitors.
std::vector<PixelSize> randrMonitors(xcb_connection_t *connection, xcb_window_t root)
{
    std::vector<PixelSize> monitors;
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return monitors;
    const auto versionCookie = xcb_randr_query_version(connection, 1, 5);
    const auto monitorsCookie = xcb_randr_get_monitors(connection, root, 1);
    std::unique_ptr<xcb_randr_query_version_reply_t, decltype(&std::free)> version(
        xcb_randr_query_version_reply(connection, versionCookie, nullptr), &std::free);
    std::unique_ptr<xcb_randr_get_monitors_reply_t, decltype(&std::free)> reply(
        xcb_randr_get_monitors_reply(connection, monitorsCookie, nullptr), &std::free);
    if (!version || version->major_version < 1
        || (version->major_version == 1 && version->minor_version < 5) || !reply)
        return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it))
        monitors.push_back({it.data->width, it.data->height});
    return monitors;
}

void reportXMonitors(int fd)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (!xcb_connection_has_error(connection)) {
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screens.rem && screenNumber > 0; --screenNumber)
            xcb_screen_next(&screens);
        if (screens.rem) {
            const std::vector<PixelSize> monitors = randrMonitors(connection, screens.data->root);
            if (!xcb_connection_has_error(connection))
                writeRecord(fd, Side::X11, monitors);
        }
    }
    xcb_disconnect(connection);
}

pid_t startChild(void (*report)(int fd), int readEnd, int writeEnd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        close(readEnd);
        report(writeEnd);
        // No destructors, no atexit handlers: the parent's state is not the child's to end.
        _exit(0);
    }
    return pid;
}

// Takes the complete records from the start of bytes into outputs and drops them from bytes.
void takeRecords(std::vector<char> &bytes, OutputPixels &outputs)
{
    std::size_t used = 0;
    for (;;) {
        std::int32_t head[2];
        if (bytes.size() - used < sizeof head)
            break;
        std::memcpy(head, bytes.data() + used, sizeof head);
        const auto count = static_cast<std::size_t>(head[1]);
        if (head[1] < 0 || count > MaxOutputs) {
            used = bytes.size();
            break;
        }
        const std::size_t recordBytes = (2 + 2 * count) * sizeof(std::int32_t);
        if (bytes.size() - used < recordBytes)
            break;
        std::vector<std::int32_t> record(2 + 2 * count);
        std::memcpy(record.data(), bytes.data() + used, recordBytes);
        used += recordBytes;
        std::vector<PixelSize> sizes;
        for (std::size_t i = 0; i < count; ++i)
            sizes.push_back({record[2 + 2 * i], record[3 + 2 * i]});
        if (head[0] == static_cast<std::int32_t>(Side::Wayland))
            outputs.wayland = std::move(sizes);
        else if (head[0] == static_cast<std::int32_t>(Side::X11))
            outputs.x11 = std::move(sizes);
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace

OutputPixels probeOutputPixels(std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    OutputPixels outputs;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return outputs;
    const pid_t children[] = {startChild(reportWaylandOutputs, channel[0], channel[1]),
                              startChild(reportXMonitors, channel[0], channel[1])};
    close(channel[1]);

    // The pipe ends when both children have closed it: they exited, or failed to start.
    std::vector<char> bytes;
    for (;;) {
        const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (leftMs.count() <= 0)
            break;
        pollfd readable {channel[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(leftMs.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[512];
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
        takeRecords(bytes, outputs);
    }
    close(channel[0]);

    // A child still waiting for its server is ended here; one that finished is only reaped.
    for (const pid_t child : children) {
        if (child <= 0)
            continue;
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    }
    return outputs;
}

}  // namespace ulmetra::app
