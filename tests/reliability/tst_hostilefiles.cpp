// Every file of the hostile set, clicked in the real picker: either its picture
// is shown, or a message box names it and says why while the mixer window stays
// exactly as it was. Never a crash, never a hang.

#include "hostilefiles.h"

#include "ui/filelist.h"
#include "ui/filenames.h"
#include "ui/forms.h"
#include "ui/picture/pictureloader.h"
#include "ui/mixer/form1.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// Writes a set of test files into a temporary folder, then clicks each one in the picker opened
// from the mixer and checks the answer against what the file's entry allows. Before each click the
// mixer's looks and settings are recorded; after a refusal they are compared, after a picture is
// shown only the back color is. A second thread guards the clicks, and time and memory are
// measured around them and summed up at the end. The entries are written in initTestCase() and the
// row functions read them later, with the temporary folder as the working directory. One more test
// swaps a good file for something else between listing and click.
Q_DECLARE_METATYPE(hostile::Entry)

namespace {

// A click that never returns cannot be failed from the thread it blocks, so a
// second thread ends the process and names the file.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    // The flag is set under the lock so that watch() cannot miss it between its check and its
    // wait. The join must follow: destroying a std::thread that is still joinable ends the
    // process.
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Each call raises the generation, so a wait already running for an earlier click ends and the
    // new one gets the full limit.
    void arm(const QString &what)
    {
        {
            std::lock_guard lock(m_mutex);
            m_what = what.toStdString();
            m_armed = true;
            ++m_generation;
        }
        m_wake.notify_all();
    }
    // Raising the generation is what ends the timed wait in watch(); clearing m_armed then sends
    // the loop back to waiting without a limit.
    void disarm()
    {
        {
            std::lock_guard lock(m_mutex);
            m_armed = false;
            ++m_generation;
        }
        m_wake.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        // Both flags are looked at with the lock held, and the waits release it only while asleep,
        // so no change by arm(), disarm() or the destructor goes unseen. A spurious wake-up merely
        // goes round the loop again.
        while (!m_quit) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            const unsigned generation = m_generation;
            // False means the limit passed with nothing changed. The generation is compared rather
            // than m_armed because a disarm() and the next arm() may both happen before this
            // thread wakes: armed at generation 1, it then finds 3 and starts a new wait instead
            // of charging the new click with the old one's time.
            if (!m_wake.wait_for(lock, m_limit, [&] { return m_quit || m_generation != generation; })) {
                std::fprintf(stderr, "HANG: no answer within %lld s for %s\n",
                             static_cast<long long>(m_limit.count()), m_what.c_str());
                std::abort();
            }
        }
    }

    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_quit = false;
    unsigned m_generation = 0;
    std::string m_what;
    // Declared last, because members are initialized in this order and the thread uses the mutex,
    // the condition and the flags as soon as it starts.
    std::thread m_thread;
};

// The process's peak resident memory since the last reset, in KiB.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is six characters long, so the number is read from position 6; std::stol skips
        // the blanks before it and stops at the unit. A line "VmHWM:   123456 kB" gives 123456.
        // Without such a line the result is 0.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Resident memory at this moment, in KiB, or 0 if it cannot be read; the starting point from which
// a click's peak growth is counted.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Writing 5 here makes the kernel lower VmHWM to the present resident size, so that peakKiB()
// afterwards tells of this click and not of an earlier, hungrier one.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// QImageReader opens the buffer itself and finds the format from the bytes, there being no file
// name to go by. Data it cannot read gives a null image.
QImage decoded(const QByteArray &bytes, bool autoTransform = false)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(autoTransform);
    return reader.read();
}

int imageCount(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.imageCount();
}

// Compares channel by channel and leaves alpha out. With a tolerance of 12, a red of 230 matches
// 218 to 242.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What the picker must leave alone when it refuses a file.
struct MixerState
{
    QImage looks;
    bool imageVisible;
    // The picture's cache key, not its pixels: a picture set anew gets another key even if it
    // looks the same, so a needless replacement shows up too.
    qint64 picture;
    bool label13;
    bool label14;
    QString label14Caption;
    ui::HeldColor back;

    static MixerState of(Form1 &mixer)
    {
        // The values go in by position and must keep the order of the fields; two of the bools
        // swapped would still compile.
        return {mixer.grab().toImage(),    mixer.Image1->isVisible(), mixer.Image1->picture().cacheKey(),
                mixer.Label13->isVisible(), mixer.Label14->isVisible(), mixer.Label14->caption(),
                mixer.backColor()};
    }
    bool operator==(const MixerState &o) const
    {
        return looks == o.looks && imageVisible == o.imageVisible && picture == o.picture && label13 == o.label13 &&
               label14 == o.label14 && label14Caption == o.label14Caption && back == o.back;
    }
};

// The first visible message box, or null if there is none. Boxes that are closed but not yet
// deleted are passed over, which lets the tests poll this while waiting for an answer.
QMessageBox *shownMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The handler that was in force before initTestCase() installed dropExpectedNotices(); messages
// that are not dropped go on to it.
QtMessageHandler passOn = nullptr;

// The offscreen platform says so at every show(); the decoder's own warnings
// about damaged data are expected here by the dozen.
void dropExpectedNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings with this beginning are dropped. Everything else, the decoder's warnings
    // included, is passed on.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    passOn(type, context, message);
}

} // namespace

class tst_HostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void goodPicturesDecode_data();
    void goodPicturesDecode();
    void clickedInThePicker_data();
    void clickedInThePicker();
    void replacedAfterListing_data();
    void replacedAfterListing();

private:
    // Opens the picker from the mixer's menu and finds the file's name in its list.
    QModelIndex openPickerAt(Form1 &mixer, const QByteArray &name, QPointer<QWidget> &picker, ui::FileList *&files);

    QTemporaryDir m_dir;
    QString m_startDir;
    QList<hostile::Entry> m_entries;
    // Longer than the 5 s the tests wait for an answer: while the event loop turns, that wait
    // fails first, and the watchdog is left for a click that blocks the thread.
    Watchdog m_watchdog{std::chrono::seconds(30)};
    int m_shown = 0;
    int m_refused = 0;
    int m_notListed = 0;
    // Starts below any real measurement, so that even an answer in 0 ms is recorded with its name.
    // m_peakGrowthKiB does the same for a growth of 0.
    qint64 m_slowestMs = -1;
    QString m_slowest;
    long m_peakGrowthKiB = -1;
    QString m_hungriest;
};

void tst_HostileFiles::initTestCase()
{
    passOn = qInstallMessageHandler(dropExpectedNotices);
    QVERIFY(m_dir.isValid());
    m_entries = hostile::writeAll(QFile::encodeName(m_dir.path()));
    QVERIFY(m_entries.size() > 100);
    // The picker starts in the process's working directory.
    m_startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void tst_HostileFiles::cleanup()
{
    // QTest calls this after every row, also after one that failed or returned early, as the rows
    // for unlisted files do with the picker still open.
    ui::Forms::unloadAll();
}

void tst_HostileFiles::cleanupTestCase()
{
    QDir::setCurrent(m_startDir);
    // By their bytes: QTemporaryDir would go by names decoded to text, and a name
    // that is no UTF-8 does not survive that.
    for (const hostile::Entry &e : std::as_const(m_entries)) {
        const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + e.name;
        // unlink() fails on a directory, and rmdir() then removes it if it is empty.
        if (::unlink(path.constData()) != 0)
            ::rmdir(path.constData());
    }
    // Nothing was counted if no click test got as far as an answer, for instance when only other
    // tests were chosen; a summary would then say nothing.
    if (m_shown + m_refused + m_notListed == 0)
        return;
    qInfo("hostile files: %lld tried: %d shown, %d refused with a message, %d not listed",
          static_cast<long long>(m_entries.size()), m_shown, m_refused, m_notListed);
    qInfo("hostile files: slowest answer %lld ms (%s); largest peak memory growth during one click %ld KiB (%s)",
          static_cast<long long>(m_slowestMs), qPrintable(m_slowest), m_peakGrowthKiB, qPrintable(m_hungriest));
}

// The generator's good pictures are what they claim to be, so that a refusal of
// one of them in the picker is the picker's fault.
void tst_HostileFiles::goodPicturesDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("color");

    // The pattern's lower right quadrant is (230, 200, 220).
    QTest::newRow("baseline") << hostile::baselineJpeg() << QSize(64, 48) << QPoint(50, 40) << qRgb(230, 200, 220);
    QTest::newRow("progressive") << hostile::progressiveJpeg() << QSize(64, 48) << QPoint(50, 40)
                                 << qRgb(230, 200, 220);
    QTest::newRow("grayscale") << hostile::grayscaleJpeg() << QSize(64, 48) << QPoint(50, 40)
                               << qRgb(230, 200, 220);
    QTest::newRow("CMYK, cyan on the left") << hostile::cmykJpeg() << QSize(64, 48) << QPoint(4, 4)
                                           << qRgb(0, 255, 255);
    QTest::newRow("CMYK, yellow on the right") << hostile::cmykJpeg() << QSize(64, 48) << QPoint(60, 4)
                                              << qRgb(255, 255, 0);
    QTest::newRow("1 x 1") << hostile::onePixelJpeg() << QSize(1, 1) << QPoint(0, 0) << qRgb(230, 200, 220);
    // Turned a quarter clockwise, the stored lower left corner comes to the upper left.
    QTest::newRow("EXIF orientation 6") << hostile::exifRotatedJpeg() << QSize(32, 64) << QPoint(4, 4)
                                        << qRgb(16, 200, 30);
    // Row 0, column 0 of frame 0 has palette index 1.
    QTest::newRow("GIF87a") << hostile::gif87a() << QSize(40, 30) << QPoint(0, 0) << qRgb(255, 255, 255);
    QTest::newRow("interlaced GIF, last row") << hostile::interlacedGif() << QSize(40, 30) << QPoint(39, 29)
                                              << decoded(hostile::gif87a()).pixel(39, 29);
    QTest::newRow("animated GIF") << hostile::animatedGif() << QSize(40, 30) << QPoint(0, 0)
                                  << qRgb(255, 255, 255);
    QTest::newRow("transparent GIF, outside the hole") << hostile::transparentGif() << QSize(40, 30) << QPoint(0, 0)
                                                       << qRgb(255, 255, 255);
}

void tst_HostileFiles::goodPicturesDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, color);

    // The transform is on for the sake of the EXIF row: without the quarter turn that picture
    // would come out 64 x 32 instead of 32 x 64.
    const QImage image = decoded(bytes, true);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    const QRgb got = image.pixel(at);
    // An 8-bit gray image cannot hold the row's color, so its gray value is expected instead:
    // (230, 200, 220) becomes (230 * 11 + 200 * 16 + 220 * 5) / 32 = 213 in each channel. The
    // tolerance is there because JPEG is lossy.
    QVERIFY2(near(got, QImage::Format_Grayscale8 == image.format() ? qRgb(qGray(color), qGray(color), qGray(color))
                                                                  : color,
                  12),
             qPrintable(QStringLiteral("pixel %1 is #%2").arg(QDebug::toString(at)).arg(got & 0xFFFFFF, 6, 16,
                                                                                          QLatin1Char('0'))));
    // The one pixel is not enough here: in GIF's interlaced order row 29 of 30 is stored last,
    // just as in a plain file, so it would be right even if the rows were never put back in order.
    // Both pictures are brought to one format so that only their pixels are compared.
    if (QTest::currentDataTag() == QLatin1String("interlaced GIF, last row"))
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
                 decoded(hostile::gif87a()).convertToFormat(QImage::Format_RGB32));
    // These extra checks hang on the row's exact name; if it is changed in the data function
    // alone, they are silently left out.
    if (QTest::currentDataTag() == QLatin1String("animated GIF"))
        QCOMPARE(imageCount(bytes), 3);
    if (QTest::currentDataTag() == QLatin1String("transparent GIF, outside the hole"))
        QCOMPARE(qAlpha(image.pixel(15, 15)), 0);
}

QModelIndex tst_HostileFiles::openPickerAt(Form1 &mixer, const QByteArray &name, QPointer<QWidget> &picker,
                                           ui::FileList *&files)
{
    // trigger() runs the connected slots before it returns, so the picker is looked for at once
    // among the visible top-level windows.
    mixer.mnu_background->trigger();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Form7") && w->isVisible())
            picker = w;
    }
    // Stays null if the picker or its list is missing. Callers can thus tell that from a name not
    // in the list, as both give an invalid index.
    files = picker ? picker->findChild<ui::FileList *>(QStringLiteral("bildefiler")) : nullptr;
    // The list is searched by the text it displays, so the raw bytes of the name are first turned
    // into that same text.
    return files ? files->indexOf(ui::EntryName(name).shown()) : QModelIndex();
}

void tst_HostileFiles::clickedInThePicker_data()
{
    QTest::addColumn<hostile::Entry>("entry");
    for (const hostile::Entry &e : std::as_const(m_entries))
        QTest::newRow(qPrintable(e.what)) << e;
}

void tst_HostileFiles::clickedInThePicker()
{
    QFETCH(hostile::Entry, entry);

    Form1 &mixer = ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));
    // Taken once the window is exposed and before the picker opens, so that a change made by
    // opening it would count as well.
    const MixerState before = MixerState::of(mixer);

    QPointer<QWidget> picker;
    ui::FileList *files = nullptr;
    const QModelIndex item = openPickerAt(mixer, entry.name, picker, files);
    QVERIFY(files);
    // The allowed outcomes are bits and an entry may permit several of them; each branch below
    // checks only the bit for what really happened.
    if (!item.isValid()) {
        QVERIFY2(entry.allowed & hostile::NotListed, "a file the picker must offer is not listed");
        qInfo("not listed");
        ++m_notListed;
        return;
    }

    // The click goes to the middle of the item's rectangle, which must lie inside the viewport for
    // the click to reach it.
    files->scrollTo(item);
    // The reset comes before the resident size is read, so that peak and starting point belong to
    // the same moment.
    resetPeak();
    const long resident = residentKiB();
    QElapsedTimer clock;
    clock.start();
    // Armed before the click, because the picker may do its work inside mouseClick(), where the
    // timeout of the wait below cannot take effect.
    m_watchdog.arm(entry.what);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(item).center());
    // Two things count as an answer: the picker has been deleted, which sets the QPointer to null,
    // or a message box is showing. A picker that is merely hidden does not count.
    QTRY_VERIFY_WITH_TIMEOUT(!picker || shownMessage(), 5000);
    m_watchdog.disarm();
    const qint64 ms = clock.elapsed();
    const long growth = peakKiB() - resident;
    if (ms > m_slowestMs) {
        m_slowestMs = ms;
        m_slowest = entry.what;
    }
    if (growth > m_peakGrowthKiB) {
        m_peakGrowthKiB = growth;
        m_hungriest = entry.what;
    }

    if (QMessageBox *box = shownMessage()) {
        QVERIFY2(entry.allowed & hostile::Refused, qPrintable(QStringLiteral("refused: ") + box->text()));
        QVERIFY2(box->text().contains(ui::EntryName(entry.name).shown()), qPrintable(box->text()));
        // The message must say more than the name: for a name shown with 8 characters it needs at
        // least 14.
        QVERIFY(box->text().size() > ui::EntryName(entry.name).shown().size() + 5);
        // Closing may delete the box or only hide it; the QPointer lets the wait accept either.
        QPointer<QMessageBox> gone = box;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!gone || !gone->isVisible());
        QVERIFY2(MixerState::of(mixer) == before, "a refused file changed the mixer window");
        qInfo("refused in %lld ms: %s", static_cast<long long>(ms), qPrintable(box->text()));
        ++m_refused;
    } else {
        QVERIFY2(entry.allowed & hostile::Shown, "a file that cannot be a picture was shown");
        QVERIFY(mixer.Image1->isVisible());
        QVERIFY(mixer.Image1->hasPicture());
        // The picture held must already have the size of Image1 in device pixels, whatever the
        // size of the file's own picture.
        QCOMPARE(mixer.Image1->picture().size(), mixer.Image1->devicePixelSize());
        QVERIFY(!mixer.Label13->isVisible());
        QVERIFY(!mixer.Label14->isVisible());
        QCOMPARE(mixer.backColor(), before.back);
        qInfo("shown in %lld ms", static_cast<long long>(ms));
        ++m_shown;
    }
#ifndef TINTORAMA_SANITIZED
    // The sanitizers keep freed memory in quarantine, so only the plain build can tell.
    const long allowedKiB = long(ui::PictureLoader::memoryBudgetBytes / 1024) + 64 * 1024;
    // The limit is the loader's own memory budget in KiB plus 64 MiB for everything else that a
    // click allocates.
    QVERIFY2(growth < allowedKiB, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(growth)));
#endif
}

namespace {

bool replaceByFifo(const QByteArray &path)
{
    return ::mkfifo(path.constData(), 0644) == 0;
}
// /dev/zero never comes to an end, so a reader that goes on until the end of the file would never
// finish.
bool replaceByDevZero(const QByteArray &path)
{
    return ::symlink("/dev/zero", path.constData()) == 0;
}
bool replaceByDirectory(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}
// The target is relative and so is looked up in the link's own folder; no file of that name may
// exist there, or the link would lead somewhere.
bool replaceByDanglingLink(const QByteArray &path)
{
    return ::symlink("nowhere.jpg", path.constData()) == 0;
}
// The test has already removed the file, so there is nothing left to do; the unused parameter
// keeps the signature that Replacement asks for.
bool leaveRemoved(const QByteArray &)
{
    return true;
}

} // namespace

using Replacement = bool (*)(const QByteArray &);
Q_DECLARE_METATYPE(Replacement)

// The list was filled while the name was a good picture; by the click it names
// something else. Opening a FIFO or reading /dev/zero must not hang the program.
void tst_HostileFiles::replacedAfterListing_data()
{
    QTest::addColumn<Replacement>("replace");
    // The conversion gives the value exactly the column's type, which QTest checks; a bare
    // function name would not be streamed as a Replacement.
    QTest::newRow("by a FIFO") << Replacement(replaceByFifo);
    QTest::newRow("by a link to /dev/zero") << Replacement(replaceByDevZero);
    QTest::newRow("by a directory") << Replacement(replaceByDirectory);
    QTest::newRow("by a dangling link") << Replacement(replaceByDanglingLink);
    QTest::newRow("by nothing") << Replacement(leaveRemoved);
}

void tst_HostileFiles::replacedAfterListing()
{
    QFETCH(Replacement, replace);
    const QByteArray name = "replaced.jpg";
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    // Whatever an earlier row left there; writing into a FIFO would block.
    if (::unlink(path.constData()) != 0)
        ::rmdir(path.constData());
    {
        // The block closes the file, and so writes out its bytes, before the picker lists the
        // folder.
        QFile good(QFile::decodeName(path));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(hostile::baselineJpeg());
    }
    Form1 &mixer = ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));
    const MixerState before = MixerState::of(mixer);
    QPointer<QWidget> picker;
    ui::FileList *files = nullptr;
    const QModelIndex item = openPickerAt(mixer, name, picker, files);
    QVERIFY(item.isValid());

    // The name must be free first: mkfifo(), symlink() and mkdir() all fail on one that exists.
    QCOMPARE(::unlink(path.constData()), 0);
    QVERIFY(replace(path));
    m_watchdog.arm(QStringLiteral("a listed file replaced ") + QLatin1String(QTest::currentDataTag()));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(item).center());
    // Only a message counts as an answer here, unlike in clickedInThePicker(): none of the
    // replacements is a picture, so a picker that just closes fails the row.
    QTRY_VERIFY_WITH_TIMEOUT(shownMessage(), 5000);
    m_watchdog.disarm();
    QMessageBox *box = shownMessage();
    QVERIFY2(box->text().contains(QString::fromLatin1(name)), qPrintable(box->text()));
    qInfo("refused: %s", qPrintable(box->text()));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QVERIFY2(MixerState::of(mixer) == before, "a refused file changed the mixer window");
    // cleanupTestCase() removes only what m_entries names, so this test clears away its own file,
    // link or directory.
    if (::unlink(path.constData()) != 0)
        ::rmdir(path.constData());
}

QTEST_MAIN(tst_HostileFiles)
#include "tst_hostilefiles.moc"
