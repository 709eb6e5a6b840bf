// What an X server shows, for the screen test:
//   screen_check settle <file.png>
//       waits until the root window's pixels stay the same for a moment
//       (at most five seconds) and writes them; exits 1 when they never did.
//   screen_check cover
//       lays a window of its own over the whole screen and takes it away,
//       so that every window below is exposed and must draw itself again.
//   screen_check compare <shown.png> <fresh.png> <prefix> [x y w h [fx fy]]
//       compares the two pictures (or the rectangle of the first with the
//       same-sized one at fx,fy in the second); exits 0 when every pixel is
//       equal, else prints each rectangle that differs and writes it as
//       <prefix>-<n>-shown.png and <prefix>-<n>-fresh.png, and exits 1.

#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Connection {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    const xcb_screen_t *screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
};

// The root window as 32-bit pixels; a null image when the server did not give them.
QImage grabRoot(const Connection &x)
{
    const xcb_screen_t *s = x.screen();
    const auto cookie = xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, s->width_in_pixels,
                                      s->height_in_pixels, ~0u);
    xcb_get_image_reply_t *reply = xcb_get_image_reply(x.c, cookie, nullptr);
    if (!reply)
        return {};
    QImage image;
    const int width = s->width_in_pixels, height = s->height_in_pixels;
    if (reply->depth == 24 && xcb_get_image_data_length(reply) == width * height * 4) {
        image = QImage(width, height, QImage::Format_RGB32);
        const uint8_t *data = xcb_get_image_data(reply);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data + std::size_t(y) * width * 4, std::size_t(width) * 4);
    }
    std::free(reply);
    return image;
}

int settle(const char *file)
{
    Connection x;
    if (xcb_connection_has_error(x.c)) {
        std::fprintf(stderr, "screen_check: no X server\n");
        return 2;
    }
    QImage last = grabRoot(x);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Three looks alike, a tenth of a second apart: no paint is still under way.
    int alike = 0;
    while (alike < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QImage now = grabRoot(x);
        alike = now == last ? alike + 1 : 0;
        last = std::move(now);
    }
    if (last.isNull() || !last.save(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "screen_check: could not read the screen into %s\n", file);
        return 2;
    }
    if (alike < 2) {
        std::fprintf(stderr, "screen_check: the screen kept changing for 5 s\n");
        return 1;
    }
    return 0;
}

int cover()
{
    Connection x;
    if (xcb_connection_has_error(x.c)) {
        std::fprintf(stderr, "screen_check: no X server\n");
        return 2;
    }
    const xcb_screen_t *s = x.screen();
    const xcb_window_t w = xcb_generate_id(x.c);
    // Magenta, which no window here shows: what is not drawn again stays so.
    const uint32_t values[] = {0xFF00FF, 1};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(x.c, w);
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xcb_destroy_window(x.c, w);
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return 0;
}

// The differing pixels gathered into rectangles: tiles of 8 x 8 that hold a
// difference, joined where they touch, each group's pixels' bounding box.
std::vector<QRect> differences(const QImage &a, const QImage &b)
{
    constexpr int tile = 8;
    const int tw = (a.width() + tile - 1) / tile, th = (a.height() + tile - 1) / tile;
    std::vector<QRect> inTile(std::size_t(tw) * th);
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF)) {
                QRect &r = inTile[std::size_t(y / tile) * tw + x / tile];
                r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
            }
        }
    }
    std::vector<QRect> found;
    std::vector<char> seen(inTile.size(), 0);
    for (std::size_t start = 0; start < inTile.size(); ++start) {
        if (seen[start] || inTile[start].isNull())
            continue;
        QRect box;
        std::vector<std::size_t> todo{start};
        seen[start] = 1;
        while (!todo.empty()) {
            const std::size_t t = todo.back();
            todo.pop_back();
            box = box.isNull() ? inTile[t] : box.united(inTile[t]);
            const int tx = int(t % tw), ty = int(t / tw);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = tx + dx, ny = ty + dy;
                    if (nx < 0 || ny < 0 || nx >= tw || ny >= th)
                        continue;
                    const std::size_t n = std::size_t(ny) * tw + nx;
                    if (!seen[n] && !inTile[n].isNull()) {
                        seen[n] = 1;
                        todo.push_back(n);
                    }
                }
            }
        }
        found.push_back(box);
    }
    return found;
}

QImage load(const char *file)
{
    QImage image(QString::fromLocal8Bit(file));
    if (image.isNull())
        std::fprintf(stderr, "screen_check: cannot read %s\n", file);
    return image.convertToFormat(QImage::Format_RGB32);
}

int compare(int argc, char **argv)
{
    QImage shown = load(argv[2]), fresh = load(argv[3]);
    if (shown.isNull() || fresh.isNull())
        return 2;
    const std::string prefix = argv[4];
    QPoint offset;
    if (argc >= 9) {
        const QRect area(std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]));
        const QPoint freshAt = argc >= 11 ? QPoint(std::atoi(argv[9]), std::atoi(argv[10])) : area.topLeft();
        offset = area.topLeft();
        shown = shown.copy(area);
        fresh = fresh.copy(QRect(freshAt, area.size()));
    }
    if (shown.size() != fresh.size()) {
        std::fprintf(stderr, "screen_check: the pictures differ in size\n");
        return 2;
    }
    const std::vector<QRect> found = differences(shown, fresh);
    int n = 0;
    for (const QRect &r : found) {
        ++n;
        std::printf("differs at %d,%d %dx%d", r.x() + offset.x(), r.y() + offset.y(), r.width(), r.height());
        if (n <= 8) {
            const std::string name = prefix + "-" + std::to_string(n);
            shown.copy(r).save(QString::fromStdString(name + "-shown.png"));
            fresh.copy(r).save(QString::fromStdString(name + "-fresh.png"));
            std::printf(": %s-shown.png, %s-fresh.png", name.c_str(), name.c_str());
        }
        std::printf("\n");
    }
    return found.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "settle" && argc == 3)
        return settle(argv[2]);
    if (command == "cover" && argc == 2)
        return cover();
    if (command == "compare" && (argc == 5 || argc == 9 || argc == 11))
        return compare(argc, argv);
    std::fprintf(stderr, "usage: screen_check settle <file> | cover | compare <shown> <fresh> <prefix> [x y w h [fx fy]]"
                         "\n");
    return 2;
}
