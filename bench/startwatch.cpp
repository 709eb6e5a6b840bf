// Times a program's start from outside: from just before exec until the first
// frame of its first ordinary top-level window reaches the X server's screen.
//
// It watches the root window for MapNotify and then reads one row across the
// middle of the mapped window until a pixel differs from the black root (the X
// server must run with a black root, Xvfb -br). Qt creates its windows without
// a background, so that row stays black until the program flushes its first
// painted frame. Resident memory is read from /proc a moment after that frame.
//
// usage: startwatch RUNS SETTLE_MS PROGRAM BARE_PROGRAM [BARE_TEXT_PROGRAM]
// Runs the programs RUNS times each, taking turns, and prints table rows. The
// third, a bare window with one line of text, shows what the font system's
// start costs on its own, which an empty window never pays.
#include "report.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double startMs;
    double mapMs;
    double rssMiB;
};

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

bool rowPainted(xcb_connection_t *c, xcb_window_t w, int width, int y)
{
    xcb_get_image_reply_t *img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, int16_t(y), uint16_t(width), 1, 0x00ffffff), nullptr);
    if (!img)
        return false;
    const uint8_t *data = xcb_get_image_data(img);
    const int n = xcb_get_image_data_length(img);
    const bool painted = std::any_of(data, data + n, [](uint8_t b) { return b != 0; });
    free(img);
    return painted;
}

std::optional<Sample> runOnce(xcb_connection_t *c, const char *program, int settleMs)
{
    // Forget what earlier runs left in the queue.
    while (xcb_generic_event_t *e = xcb_poll_for_event(c))
        free(e);

    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }

    auto since = [t0] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    xcb_window_t window = XCB_NONE;
    double mapMs = 0;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (window == XCB_NONE && since() < 20000) {
        poll(&pfd, 1, 5);
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto *map = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if (!map->override_redirect && window == XCB_NONE) {
                    window = map->window;
                    mapMs = since();
                }
            }
            free(e);
        }
    }
    std::optional<Sample> sample;
    if (window != XCB_NONE) {
        xcb_get_geometry_reply_t *geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (geo) {
            const int width = geo->width;
            const int y = geo->height / 2;
            free(geo);
            while (since() < 20000) {
                if (rowPainted(c, window, width, y)) {
                    const double startMs = since();
                    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
                    sample = Sample{startMs, mapMs, residentMiB(pid)};
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s RUNS SETTLE_MS PROGRAM BARE_PROGRAM [BARE_TEXT_PROGRAM]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const int settleMs = std::max(0, std::atoi(argv[2]));
    const int count = argc - 3;
    const char *const *programs = argv + 3;
    const char *const names[] = {"program", "bare", "text"};

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startwatch: cannot open the X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, it.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<double> start[3], map[3], rss[3];
    for (int r = 0; r < runs; ++r) {
        for (int p = 0; p < count; ++p) {
            const std::optional<Sample> s = runOnce(c, programs[p], settleMs);
            if (!s) {
                std::fprintf(stderr, "startwatch: %s showed no painted window\n", programs[p]);
                xcb_disconnect(c);
                return 1;
            }
            start[p].push_back(s->startMs);
            map[p].push_back(s->mapMs);
            rss[p].push_back(s->rssMiB);
            std::fprintf(stderr, "  run %2d %-8s mapped %6.1f ms, painted %6.1f ms, %5.1f MiB\n", r + 1,
                         names[p], s->mapMs, s->startMs, s->rssMiB);
        }
    }
    xcb_disconnect(c);

    const double t = median(start[0]);
    const double tb = median(start[1]);
    const double m = median(rss[0]);
    const double mb = median(rss[1]);
    const double mapped = median(map[0]);
    const double mappedBare = median(map[1]);
    bench::printRow({"Start-up: exec to first mapped window, median of " + std::to_string(runs),
                     bench::fixed(mapped, 1) + " ms", "bare Qt window " + bench::fixed(mappedBare, 1) + " ms",
                     mapped / mappedBare, "<= 1.4 x bare", mapped <= 1.4 * mappedBare});
    bench::printRow({"Start-up: exec to first painted frame, median of " + std::to_string(runs),
                     bench::fixed(t, 1) + " ms", "bare Qt window " + bench::fixed(tb, 1) + " ms", t / tb,
                     "<= 1.4 x bare", t <= 1.4 * tb});
    if (count == 3) {
        const double tt = median(start[2]);
        bench::printRow({"Start-up, against a bare window with one line of text", bench::fixed(t, 1) + " ms",
                         "bare window + text " + bench::fixed(tt, 1) + " ms", t / tt, "(reported)", true});
    }
    bench::printRow({"Resident memory " + std::to_string(settleMs) + " ms after that frame", bench::fixed(m, 1) + " MiB",
                     "bare Qt window " + bench::fixed(mb, 1) + " MiB", m / mb, "<= 32 MiB", m <= 32});
    return 0;
}
