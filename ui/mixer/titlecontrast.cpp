/*
 * Measures the mixer title's contrast from the live state of Form1's controls. Queries pass
 * through refresh, which compares a key of the picture, layout and back color with the last one
 * and gathers the colors under the title again only if it differs. The title's own color is read
 * afresh for each figure. Changes in the window are gathered by a timer into one changed() signal.
 */
#include "ui/mixer/titlecontrast.h"

#include "ui/mixer/form1.h"

#include "core/apca.h"
#include "core/contrast.h"

#include <QFontInfo>

namespace {

// The color as it is drawn now: the number held, or the system color's.
core::ColorNumber drawnNumber(ui::HeldColor held)
{
    if (!held.isSystem())
        return held.colorNumber();
    const QColor c = held.shown();
    return core::colorNumber(c.red(), c.green(), c.blue());
}

} // namespace

TitleContrast::TitleContrast(Form1 *form, QObject *parent) : QObject(parent ? parent : form), m_form(form)
{
    // A zero-interval single shot fires once control is back in the event loop. Setting the
    // background, for example, changes the back color and hides the picture in one handler, yet
    // gives one changed().
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(0);
    connect(&m_changeTimer, &QTimer::timeout, this, &TitleContrast::changed);
    auto later = [this] {
        if (!m_changeTimer.isActive())
            m_changeTimer.start();
    };
    connect(form->Label7, &ui::Label::colorChanged, this, later);
    connect(form, &ui::Form::backColorChanged, this, later);
    connect(form->Image1, &ui::Image::pictureChanged, this, later);
    connect(form->Image1, &ui::Image::shownChanged, this, later);
}

core::ColorNumber TitleContrast::text() const
{
    return drawnNumber(m_form->Label7->foreColor());
}

bool TitleContrast::systemText() const
{
    return m_form->Label7->foreColor().isSystem();
}

core::ColorNumber TitleContrast::back() const
{
    return drawnNumber(m_form->backColor());
}

bool TitleContrast::overPicture() const
{
    // isVisibleTo ignores whether the window itself is on screen, so the answer also holds before
    // the form is shown.
    return m_form->Image1->isVisibleTo(m_form) && m_form->Image1->hasPicture();
}

TitleContrast::Key TitleContrast::currentKey() const
{
    const ui::Label *title = m_form->Label7;
    const ui::Image *image = m_form->Image1;
    Key k;
    k.shown = overPicture();
    k.back = back();
    // Without a picture only the back color counts. The other fields keep their defaults, so a new
    // title font or size causes no new scan.
    if (!k.shown)
        return k;
    k.picture = image->picture().cacheKey();
    k.ratio = title->devicePixelRatioF();
    const QPoint corner = title->mapTo(m_form, QPoint()) - image->mapTo(m_form, QPoint());
    // Picture offsets are in device pixels: 40 logical pixels at a ratio of 1.5 become 60.
    k.offset = QPoint(qRound(corner.x() * k.ratio), qRound(corner.y() * k.ratio));
    k.size = QSize(qRound(title->width() * k.ratio), qRound(title->height() * k.ratio));
    k.text = title->text();
    k.font = title->font();
    k.alignment = int(title->alignment());
    return k;
}

ui::TitleScene TitleContrast::scene() const
{
    const Key k = currentKey();
    const ui::Label *title = m_form->Label7;
    ui::TitleScene s;
    if (k.shown)
        s.picture = m_form->Image1->picture().toImage();
    const qreal ratio = title->devicePixelRatioF();
    const QPoint corner = title->mapTo(m_form, QPoint()) - m_form->Image1->mapTo(m_form, QPoint());
    s.offset = QPoint(qRound(corner.x() * ratio), qRound(corner.y() * ratio));
    s.size = QSize(qRound(title->width() * ratio), qRound(title->height() * ratio));
    s.ratio = ratio;
    s.text = title->text();
    s.font = title->font();
    s.alignment = title->alignment();
    s.back = k.back;
    return s;
}

void TitleContrast::refresh()
{
    const Key k = currentKey();
    // m_scanned is needed because a fresh key equals that of a black window without a picture; the
    // first call would then return with no colors gathered.
    if (m_scanned && k == m_key)
        return;
    m_key = k;
    m_scanned = true;
    if (k.shown)
        m_colors = ui::colorsUnderTitle(scene());
    else
        m_colors.assign(1, k.back);
    // A title without a glyph on the picture still stands on the window.
    if (m_colors.empty())
        m_colors.assign(1, k.back);
    m_backdrop = core::Backdrop::of(m_colors);
}

const std::vector<core::ColorNumber> &TitleContrast::colorsUnder()
{
    refresh();
    return m_colors;
}

const core::Backdrop &TitleContrast::backdrop()
{
    refresh();
    return m_backdrop;
}

core::Figures TitleContrast::figures()
{
    // The text color is no part of the key, so a slider move costs only this comparison against
    // the stored backdrop.
    return core::worstFigures(backdrop(), text());
}

double TitleContrast::titlePixelSize() const
{
    // CSS pixels are the logical pixels the face is laid out in.
    return QFontInfo(m_form->Label7->font()).pixelSize();
}

int TitleContrast::titleWeight() const
{
    return m_form->Label7->font().bold() ? 700 : 400;
}

double TitleContrast::neededLc()
{
    const double size = titlePixelSize();
    const int weight = titleWeight();
    // Size and weight share one number: 29 pixels bold gives 29700, regular 29400. The starting
    // value of -1 matches no face, so the first call looks the need up.
    const double key = size * 1000 + weight;
    if (key != m_needFor) {
        m_need = core::apcaNeededLc(size, weight);
        m_needFor = key;
    }
    return m_need;
}

QString TitleContrast::line()
{
    const core::Figures f = figures();
    QString line = QString::fromStdString(core::contrastLine(f.wcag));
    line += QStringLiteral("; APCA Lc %1, the title needs Lc %2")
                .arg(QString::fromStdString(core::apcaText(f.apca)),
                     QString::number(neededLc(), 'f', 1));
    if (systemText())
        line += QStringLiteral("; the title is in the system's text color until a slider moves");
    return line;
}
