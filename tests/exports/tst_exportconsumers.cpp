/*
 * Runs an exported palette through real node build tools in a temporary folder, then reads the CSS
 * they produce and compares every color with the one that went in. Both tests follow the same
 * path: node() decides between running and skipping, write() puts the export on disk, run() starts
 * the tool in that folder, and declarations() turns the resulting style sheet into a map from name
 * to value. Colors and names are matched by index, so the two lists must stay parallel.
 */
#include "core/colorparse.h"
#include "core/palettefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>

// The exports handed to the tools web projects build with: Tailwind CSS 4's
// own build, and Style Dictionary building CSS from the tokens. Each must
// come out with every color, under the name given, as the same 8-bit color.
namespace {

// Set by the build; the folder that holds node_modules and tokens-to-css.mjs.
const QString packages = QStringLiteral(TINTORAMA_EXPORTS_DIR);

std::vector<core::PaletteEntry> palette()
{
    // The names cover what CSS naming has to cope with: an empty one, one of digits only,
    // parentheses, characters outside ASCII, and two that differ only in case. 0x010101 and
    // 0xFEFEFE lie one step per channel from black and white, so a build that rounds a channel
    // fails the comparison.
    return {{0x2C27FB, "Red (alert)"}, {0xF6823B, "Brand Blue"}, {0x000000, ""},  {0xFFFFFF, "50"},
            {0x010101, "brand blue"},  {0x336699, "\u00C6 \u2192 link"}, {0xFEFEFE, "surface"}, {0x7F7F80, "Mid-gray"}};
}

// --name: value; pairs in a style sheet.
std::map<QString, QString> declarations(const QString &css, const QString &prefix)
{
    std::map<QString, QString> found;
    // The key leaves out the prefix: with "color-", the text "--color-surface: #fefefe;" gives
    // found["surface"] = "#fefefe". A use such as var(--color-surface) has no colon after the name
    // and is not taken. A declaration counts only if a semicolon ends it.
    const QRegularExpression d(QStringLiteral("--") + QRegularExpression::escape(prefix) +
                               QStringLiteral("([A-Za-z0-9_-]+):\\s*([^;]+);"));
    for (auto it = d.globalMatch(css); it.hasNext();) {
        const auto m = it.next();
        // If a name is declared twice, the later value replaces the earlier.
        found[m.captured(1)] = m.captured(2).trimmed();
    }
    return found;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure. The file is closed on return, so the tool started next
    // finds all of it.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, which yields no declarations and so
    // fails the checks that follow.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The node program, if it is there and at least the given major version;
// otherwise why not, for the skip.
QString node(int major, QString *why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (program.isEmpty()) {
        *why = QStringLiteral("skipped: needs node");
        return {};
    }
    // Both packages are required whichever test asks, so lacking one of them skips both tests.
    if (!QFile::exists(packages + QStringLiteral("/node_modules/@tailwindcss/cli/dist/index.mjs")) ||
        !QFile::exists(packages + QStringLiteral("/node_modules/style-dictionary/package.json"))) {
        *why = QStringLiteral("skipped: needs node packages (npm ci in tests/exports; scripts/dev.sh test runs it)");
        return {};
    }
    QProcess p;
    p.start(program, {QStringLiteral("--version")});
    p.waitForFinished(30000);
    const QString version = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    // "v20.11.1" loses its first letter and is cut at the first dot, giving 20. Empty or
    // unreadable output converts to 0, so a node that did not start or answer in time also ends in
    // the skip.
    if (version.mid(1).section(QLatin1Char('.'), 0, 0).toInt() < major) {
        *why = QStringLiteral("skipped: needs node %1 or newer (this is %2)").arg(major).arg(version);
        return {};
    }
    return program;
}

bool run(const QString &program, const QStringList &args, const QString &folder, QString *output)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // Error text joins the normal output, so a failed check can print everything the tool said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(120000);
    *output = QString::fromUtf8(p.readAll());
    // The exit code means something only after a normal exit; a crash, a failed start or a run
    // over two minutes is a failure too.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class tst_ExportConsumers : public QObject
{
    Q_OBJECT

private slots:
    void tailwindBuildsUtilities();
    void styleDictionaryBuildsCss();
};

// A page using bg-<name> for every color of the theme: the build gives each
// utility, reading its color from the theme's variable, and the variable
// holds the color exported.
void tst_ExportConsumers::tailwindBuildsUtilities()
{
    QString why;
    const QString program = node(20, &why);
    if (program.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto colors = palette();
    // names[i] belongs to colors[i]; the loop below depends on that order.
    const auto names = core::cssNames(colors);
    QVERIFY(write(dir.filePath(QStringLiteral("theme.css")), QByteArray::fromStdString(core::writeTailwind(colors))));
    QVERIFY(write(dir.filePath(QStringLiteral("input.css")), "@import \"tailwindcss\";\n@import \"./theme.css\";\n"));
    // Tailwind generates only the utilities whose class names it finds in the sources it scans, so
    // each name has to appear in a page.
    QString page = QStringLiteral("<!doctype html>\n<body>\n");
    for (const std::string &n : names)
        page += QStringLiteral("<div class=\"bg-%1\"></div>\n").arg(QString::fromStdString(n));
    QVERIFY(write(dir.filePath(QStringLiteral("index.html")), page.toUtf8()));
    // Tailwind resolves "tailwindcss" from the style sheet's folder.
    QVERIFY(QFile::link(packages + QStringLiteral("/node_modules"), dir.filePath(QStringLiteral("node_modules"))));

    QString output;
    QVERIFY2(run(program,
                 {packages + QStringLiteral("/node_modules/@tailwindcss/cli/dist/index.mjs"), QStringLiteral("-i"),
                  QStringLiteral("input.css"), QStringLiteral("-o"), QStringLiteral("output.css")},
                 dir.path(), &output),
             qPrintable(output));
    const QString css = read(dir.filePath(QStringLiteral("output.css")));
    const auto variables = declarations(css, QStringLiteral("color-"));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const QString name = QString::fromStdString(names[i]);
        // The brace must follow the name directly, so ".bg-surface-2 {" cannot pass for "surface".
        const QRegularExpression utility(QStringLiteral("\\.bg-") + QRegularExpression::escape(name) +
                                         QStringLiteral("\\s*\\{\\s*background-color:\\s*var\\(--color-") +
                                         QRegularExpression::escape(name) + QStringLiteral("\\)"));
        QVERIFY2(utility.match(css).hasMatch(), qPrintable(QStringLiteral("no bg-") + name + QStringLiteral(" in:\n") + css));
        QVERIFY2(variables.count(name), qPrintable(name));
        // Comparing parsed colors rather than text lets the tool respell a value; one that does
        // not parse is an empty optional and fails.
        QCOMPARE(core::parseColor(variables.at(name).toStdString()), std::optional(colors[i].color));
    }
}

void tst_ExportConsumers::styleDictionaryBuildsCss()
{
    QString why;
    const QString program = node(18, &why);
    if (program.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto colors = palette();
    const auto names = core::cssNames(colors);
    QVERIFY(write(dir.filePath(QStringLiteral("colors.tokens.json")), QByteArray::fromStdString(core::writeTokens(colors))));
    QString output;
    // The file name and output folder are relative to the working directory that run() sets, hence
    // the css/ folder read back below.
    QVERIFY2(run(program,
                 {packages + QStringLiteral("/tokens-to-css.mjs"), QStringLiteral("colors.tokens.json"),
                  QStringLiteral("css")},
                 dir.path(), &output),
             qPrintable(output));
    const QString css = read(dir.filePath(QStringLiteral("css/variables.css")));
    const auto variables = declarations(css, QString());
    // The map holds one entry per distinct name, so two colors merged under one name, or an extra
    // variable, change the count.
    QCOMPARE(variables.size(), colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const QString name = QString::fromStdString(names[i]);
        QVERIFY2(variables.count(name), qPrintable(name + QStringLiteral(" not in:\n") + css));
        QCOMPARE(core::parseColor(variables.at(name).toStdString()), std::optional(colors[i].color));
    }
}

QTEST_GUILESS_MAIN(tst_ExportConsumers)
#include "tst_exportconsumers.moc"
