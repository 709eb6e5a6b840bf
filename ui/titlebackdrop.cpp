#include "ui/titlebackdrop.h"

#include "ui/fonts.h"
#include "ui/twips.h"

#include <QPainter>
#include <QStaticText>
#include <QTextOption>

#include <algorithm>

namespace ui {

namespace {

QColor colorOf(core::ColorNumber c)
{
    return QColor(core::redOf(c), core::greenOf(c), core::blueOf(c));
}

core::ColorNumber numberOf(QRgb c)
{
    return core::colorNumber(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

// The design's places: the picture fills the client area from its corner,
// and the title lies 600 twips in and 120 down, 5415 by 615; its face is
// Arial bold 21.75 points, its text centred.
TitleScene TitleScene::ofDesign(const QImage &picture, core::ColorNumber back)
{
    TitleScene s;
    s.picture = picture;
    const QRect title = twipsRect(600, 120, 5415, 615);
    s.offset = title.topLeft() - twipsRect(0, 0, 6735, 4095).topLeft();
    s.size = title.size();
    s.ratio = 1;
    s.text = QStringLiteral("Mix your own colors! ");
    s.font = latinCaptionFont(designFont(Face::Arial, 21.75, true));
    s.alignment = Qt::AlignHCenter;
    s.back = back;
    return s;
}

QSize TitleScene::designPictureSize()
{
    return twipsRect(0, 0, 6735, 4095).size();
}

QImage titleMask(const TitleScene &scene)
{
    QImage mask(scene.size, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(scene.ratio);
    mask.fill(Qt::transparent);
    if (scene.size.isEmpty() || scene.text.isEmpty())
        return mask;
    // As a label lays out its caption: plain text, wrapped at word boundaries
    // within its width, aligned within it, from its top.
    QTextOption option(scene.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    QStaticText lines;
    lines.setTextFormat(Qt::PlainText);
    lines.setTextOption(option);
    lines.setTextWidth(scene.size.width() / scene.ratio);
    lines.setText(QString(scene.text).replace(QLatin1Char('\n'), QChar::LineSeparator));
    QPainter painter(&mask);
    painter.setFont(scene.font);
    painter.setPen(Qt::white);
    painter.drawStaticText(QPointF(0, 0), lines);
    return mask;
}

QImage behindTitle(const TitleScene &scene)
{
    QImage behind(scene.size, QImage::Format_RGB32);
    behind.fill(colorOf(scene.back));
    const QRect onPicture = QRect(scene.offset, scene.size) & scene.picture.rect();
    if (!onPicture.isEmpty()) {
        // Device pixel for device pixel, whatever ratio the picture is marked with.
        QImage part = scene.picture.copy(onPicture);
        part.setDevicePixelRatio(1);
        QPainter painter(&behind);
        painter.drawImage(onPicture.topLeft() - scene.offset, part);
    }
    return behind;
}

std::vector<core::ColorNumber> colorsUnderTitle(const TitleScene &scene)
{
    std::vector<core::ColorNumber> colors;
    if (scene.size.isEmpty())
        return colors;
    const QImage mask = titleMask(scene);
    const QImage behind = behindTitle(scene);
    for (int y = 0; y < mask.height(); ++y) {
        const auto *maskLine = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        const auto *line = reinterpret_cast<const QRgb *>(behind.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            if (qAlpha(maskLine[x]) != 0)
                colors.push_back(numberOf(line[x]));
    }
    std::sort(colors.begin(), colors.end());
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    return colors;
}

QImage flattenedOver(const QImage &picture, core::ColorNumber back)
{
    if (!picture.hasAlphaChannel())
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(colorOf(back));
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

} // namespace ui
