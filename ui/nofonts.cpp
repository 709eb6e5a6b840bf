/*
 * Tells the user that there are no fonts in a way that can be read without them.
 * sayWhenThereAreNoFonts() asks fontconfig first and, if it has none, writes a line to stderr and
 * opens a message box whose words and OK button are pictures. linesInServerFont() makes those
 * pictures: the X server draws the text with a font of its own into a pixmap, and the pixels are
 * read back. When it returns a null image, the box falls back to ordinary text.
 */
#include "ui/nofonts.h"

#include "ui/desktop.h"

#include <QGuiApplication>
#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

const char *const missingLine =
    "no fonts are installed, so every text shows as boxes; install the fonts-liberation package";

// Each entry becomes one drawn row, as nothing wraps them later; the empty one leaves a blank row.
const QStringList messageLines{
    QStringLiteral("Tintorama found no fonts: every text in its windows"),
    QStringLiteral("shows as boxes."),
    QString(),
    QStringLiteral("Install the fonts-liberation package, e.g."),
    QStringLiteral("    sudo apt install fonts-liberation"),
    QStringLiteral("and start Tintorama again."),
};

// Whether fontconfig knows any font: installed, or added by the program. Qt's
// own list is never empty, as it always holds the generic families.
bool anyFont()
{
    if (!FcInit())
        return false;
    // One font in either set is enough; a set may come back null.
    for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
        const FcFontSet *fonts = FcConfigGetFonts(nullptr, set);
        if (fonts && fonts->nfont > 0)
            return true;
    }
    return false;
}

} // namespace

QImage linesInServerFont(const QStringList &lines, int margin)
{
    xcb_connection_t *c = xConnection();
    if (!c || lines.isEmpty())
        return {};
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return {};

    const xcb_font_t font = xcb_generate_id(c);
    const char name[] = "fixed";
    // Checked, so that a server without this font is noticed here, and a null image returned,
    // before anything else uses the id.
    if (xcb_generic_error_t *error =
            xcb_request_check(c, xcb_open_font_checked(c, font, uint16_t(std::strlen(name)), name))) {
        std::free(error);
        return {};
    }
    xcb_query_font_reply_t *metrics = xcb_query_font_reply(c, xcb_query_font(c, font), nullptr);
    if (!metrics) {
        xcb_close_font(c, font);
        return {};
    }
    const int ascent = metrics->font_ascent;
    const int lineHeight = metrics->font_ascent + metrics->font_descent;
    const int advance = std::max<int>(metrics->max_bounds.character_width, 1);
    std::free(metrics);

    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    // With characters 6 wide, rows 13 high and a margin of 8, the six message lines, the longest
    // of 51 characters, give 51 * 6 + 16 = 322 by 6 * 13 + 16 = 94 pixels.
    const int width = int(longest) * advance + 2 * margin;
    const int height = int(lines.size()) * lineHeight + 2 * margin;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // The values must follow the order of the mask's bits: foreground, background, font. The
    // foreground starts white to clear the pixmap, whose first contents are undefined, and turns
    // black for the text.
    const uint32_t values[] = {screen->white_pixel, screen->white_pixel, font};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, values);
    const xcb_rectangle_t all{0, 0, uint16_t(width), uint16_t(height)};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    const uint32_t ink = screen->black_pixel;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &ink);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The request holds the text's length in one byte, hence the cut at 255.
        const QByteArray text = lines[i].toLatin1().left(255);
        if (!text.isEmpty())
            xcb_image_text_8(c, uint8_t(text.size()), pixmap, gc, int16_t(margin),
                             int16_t(margin + ascent + int(i) * lineHeight), text.constData());
    }
    // Waits for the server's answer, which comes after the drawing requested before it. The reply
    // is a copy in this process, so the pixmap can be freed before the pixels are read.
    xcb_get_image_reply_t *shot = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    xcb_close_font(c, font);

    QImage image;
    // Every pixel one 32-bit word in this machine's order, as a TrueColor screen of depth 24 or 32 keeps it.
    const bool words = shot && (screen->root_depth == 24 || screen->root_depth == 32)
                       && setup->image_byte_order == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                                      : XCB_IMAGE_ORDER_MSB_FIRST)
                       && xcb_get_image_data_length(shot) == width * height * 4;
    // With any other pixel layout the image stays null, which callers take as a sign to keep
    // ordinary text.
    if (words) {
        image = QImage(width, height, QImage::Format_RGB32);
        const uchar *data = xcb_get_image_data(shot);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    }
    std::free(shot);
    return image;
}

QMessageBox *sayWhenThereAreNoFonts(QWidget *parent)
{
    if (anyFont())
        return nullptr;
    std::fprintf(stderr, "tintorama: %s\n", missingLine);
    std::fflush(stderr);

    const QString words = messageLines.join(QLatin1Char('\n'));
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("noFontsMessage"));
    // The title is drawn by the window manager, in fonts of its own.
    box->setWindowTitle(QStringLiteral("Tintorama: no fonts found"));
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    const QImage drawn = linesInServerFont(messageLines, 8);
    if (drawn.isNull()) {
        box->setText(words);
    } else {
        box->setIconPixmap(QPixmap::fromImage(drawn));
        // The picture holds no words a screen reader could speak, so they are given here.
        box->setAccessibleDescription(words);
    }
    box->setAccessibleName(box->windowTitle());
    box->setStandardButtons(QMessageBox::Ok);
    const QImage ok = linesInServerFont({QStringLiteral("OK")}, 1);
    if (QAbstractButton *button = box->button(QMessageBox::Ok); button && !ok.isNull()) {
        // Emptied, or the text's boxes would stand beside the picture.
        button->setText(QString());
        button->setIcon(QIcon(QPixmap::fromImage(ok)));
        button->setIconSize(ok.size());
        button->setAccessibleName(QStringLiteral("OK"));
    }
    // The box deletes itself when closed, so the returned pointer is good only until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

} // namespace ui
