// The CSS reader and the copied notations against a real browser: Debian's
// headless Chromium reads a table of color texts, and texts the mixer copies,
// on a page that draws each computed color on a canvas and writes the pixel.

#include "core/colorparse.h"
#include "core/csscolor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each text's color as the browser draws it, "r g b", or "refused" where the
// browser does not take it as a color; empty when the browser did not answer.
QStringList browserRead(const QStringList &texts, QString *error)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return {};
    }
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact);
    // The computed color drawn opaque, so that alpha does not round the pixel.
    const QByteArray page = "<!doctype html><html><body><div id=d></div><canvas id=c width=1 height=1></canvas>"
                            "<pre id=o></pre><script>const T=" +
                            list +
                            ";const d=document.getElementById('d');"
                            "const x=document.getElementById('c').getContext('2d',{willReadFrequently:true});"
                            "const out=[];for(const t of T){d.style.color='';d.style.color=t;"
                            "if(!d.style.color){out.push('refused');continue;}"
                            "const s=getComputedStyle(d).color;x.fillStyle='#000';"
                            "x.fillStyle='color(from '+s+' srgb r g b / 1)';x.fillRect(0,0,1,1);"
                            "const p=x.getImageData(0,0,1,1).data;out.push(p[0]+' '+p[1]+' '+p[2]);}"
                            "document.getElementById('o').textContent='['+out.join('][')+']';"
                            "</script></body></html>";
    QFile file(dir.filePath(QStringLiteral("colors.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size()) {
        *error = QStringLiteral("cannot write the page");
        return {};
    }
    file.close();
    QStringList args{QStringLiteral("--headless=new"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile"))};
    if (geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    args << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(file.fileName()).toString();
    QProcess browser;
    browser.setProcessChannelMode(QProcess::SeparateChannels);
    browser.start(chromium, args);
    // A generous bound: the browser starts in a second or two.
    if (!browser.waitForFinished(120'000)) {
        browser.kill();
        browser.waitForFinished();
        *error = QStringLiteral("chromium did not finish");
        return {};
    }
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const qsizetype open = dom.indexOf(QLatin1String("<pre id=\"o\">["));
    const qsizetype close = dom.indexOf(QLatin1String("]</pre>"), open);
    if (open < 0 || close < 0) {
        *error = QStringLiteral("no answer from chromium: ") +
                 QString::fromUtf8(browser.readAllStandardError()).left(300);
        return {};
    }
    const qsizetype from = open + 13;
    return dom.mid(from, close - from).split(QLatin1String("]["));
}

QString mixerRead(const QString &text)
{
    const auto c = core::parseColor(text.toStdString());
    return c ? QStringLiteral("%1 %2 %3").arg(core::redOf(*c)).arg(core::greenOf(*c)).arg(core::blueOf(*c))
             : QStringLiteral("refused");
}

} // namespace

class tst_BrowserColor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameColors();
    void copiedTextsReadBack();

private:
    bool m_haveBrowser = false;
};

void tst_BrowserColor::initTestCase()
{
    m_haveBrowser = !QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty();
}

// Texts that both read, inside sRGB so that the browser's clipping and the
// CSS gamut mapping do not part them; declarations and the texts that only
// the browser takes (currentcolor and the like) are not among them.
void tst_BrowserColor::sameColors()
{
    if (!m_haveBrowser)
        QSKIP("skipped: needs chromium");
    const QStringList texts{
        "#f80c", "rebeccapurple", "rgb(12.5 0.5 127.49)", "rgb(250% 20% 40%)", "rgba(1,2,3,0.5)",
        "hsl(120 30% 50%)", "hsl(0.21turn 107.835% 73.75%)", "hsl(120 200% 30%)", "hsl(30, -50%, 60%)",
        "hwb(189.7grad none -6.3%)", "hwb(0 -20% 10%)", "hwb(0 100% 50%)", "hwb(320deg 30% 40%)",
        "lab(46.2775% -47.5621 48.5837)", "lch(55% 60 270)", "oklab(62.8% 0.2249 0.1258)",
        "oklch(63.7% 0.237 25.331)", "color(srgb-linear 0.5 0.5 0.5)", "color(rec2020 0.5 0.5 0.5)",
        "color(rec2020 0.5 0.4 0.3)", "color(prophoto-rgb 0.5 0.4 0.3)", "color(display-p3 0.5 0.4 0.3)",
        "color(xyz-d50 0.2 0.3 0.1)", "rgb(calc(1in / 1px) 0 0)", "rgb(calc(50 * 2px / 1px) 0 0)",
        "rgb(calc(1cm / 1mm) 0 0)", "rgb(calc(50% / 1%) 0 0)", "rgb(calc(1dppx / 1dpi) 0 0)",
        "hsl(calc(1turn / 1deg) 100% 50%)", "rgb(calc(1px / 1deg) 0 0)", "rgb(calc(1deg * 2) 0 0)",
        "color-mix(in srgb, red, blue)", "color-mix(red, blue)", "color-mix(in lab, red, blue)",
        "color-mix(in hsl longer hue, red, blue)", "color-mix(in srgb, red 25%, blue)",
        "color-mix(in srgb, rgb(255 0 0 / 0.5), blue)", "color-mix(in hsl, white, blue)",
        "color-mix(in display-p3, red, blue)", "color-mix(in rec2020, red, blue)",
        "color-mix(in oklab, #3b82f6 40%, #f59e0b)", "color-mix(in srgb, red 150%, blue)",
        "rgb(from #3b82f6 b r g)", "oklch(from #3b82f6 calc(l * 0.9) c h)", "hsl(from red calc(h + 120) s l)",
        "lab(from teal l a b)", "color(from green srgb r g b / 0.5)", "rgb(from red r g)",
        "color-mix(in lch longer hue, hsl(200deg 50% 80%), coral)", "color-mix(in hwb, teal 65%, olive)",
        "color-mix(in srgb, rgb(255, 0, 0, .2) 65%, olive)", "lch(from peru calc(l * 0.8) c h)",
        "hsl(from lightseagreen calc(h+180) s l)", "contrast-color(#767676)", "contrast-color(#757575)",
        "contrast-color(navy)", "rgb(from rebeccapurple b alpha r / g)", "hsl(from rebeccapurple h alpha l / s)",
        "color-mix(in hsl, transparent, hsl(30deg 30% 40%))", "color-mix(in hwb, white, blue)",
        "rgb(" + QStringLiteral("calc(").repeated(100) + "1" + QString(100, QLatin1Char(')')) + " 0 0)",
        "rgb(" + QStringLiteral("calc(").repeated(101) + "1" + QString(101, QLatin1Char(')')) + " 0 0)",
        "rgb(calc(0 + 1" + QStringLiteral(" * 1").repeated(20'000) + ") 0 0)",
        "light-dark(red, blue)", "rgb(1px 0 0)", "#12345",
    };
    QString error;
    const QStringList browser = browserRead(texts, &error);
    QVERIFY2(browser.size() == texts.size(), qPrintable(error));
    QStringList differ;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString mine = mixerRead(texts[i]);
        // light-dark() is a color to the browser, which knows the page's scheme.
        const bool pageOnly = texts[i].startsWith(QLatin1String("light-dark"));
        if (mine != browser[i] && !(pageOnly && mine == QLatin1String("refused")))
            differ << texts[i].left(60) + ": " + mine + " / browser " + browser[i];
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

// A sample of copied texts, read back by the browser. rgb() and hsl() come
// back exact. The browser's own OKLCh arithmetic strays by up to a fifth of a
// level on channels from 64 up, which the oklch() margin covers: those come
// back exact too; on darker channels it may stray further, by a level at most.
void tst_BrowserColor::copiedTextsReadBack()
{
    if (!m_haveBrowser)
        QSKIP("skipped: needs chromium");
    std::vector<core::ColorNumber> colors;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 700; ++i) {
        seed = seed * 1664525u + 1013904223u;
        core::ColorNumber c = static_cast<core::ColorNumber>(seed >> 8);
        if (i % 7 == 0) {
            const int g = static_cast<int>(seed >> 24);
            c = core::colorNumber(g, g, g);
        }
        colors.push_back(c);
    }
    QStringList texts;
    for (core::ColorNumber c : colors) {
        texts << QString::fromStdString(core::rgbNotation(c)) << QString::fromStdString(core::hslNotation(c))
              << QString::fromStdString(core::oklchNotation(c));
    }
    QString error;
    const QStringList browser = browserRead(texts, &error);
    QVERIFY2(browser.size() == texts.size(), qPrintable(error));
    QStringList differ;
    int oklchOff = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const core::ColorNumber c = colors[static_cast<std::size_t>(i / 3)];
        const QStringList got = browser[i].split(QLatin1Char(' '));
        const int want[3] = {core::redOf(c), core::greenOf(c), core::blueOf(c)};
        bool exact = got.size() == 3;
        bool near = exact;
        bool light = true;
        for (int k = 0; k < 3 && got.size() == 3; ++k) {
            const int d = std::abs(got[k].toInt() - want[k]);
            exact = exact && d == 0;
            near = near && d <= 1;
            light = light && want[k] >= 64;
        }
        const bool oklch = i % 3 == 2;
        if (oklch && !exact)
            ++oklchOff;
        if (!(exact || (oklch && !light && near)))
            differ << texts[i] + ": browser " + browser[i];
    }
    qInfo("%d of %d copied oklch() texts come back a level off in the browser (allowed below 64 only)",
          oklchOff, int(colors.size()));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_BrowserColor)
#include "tst_browsercolor.moc"
