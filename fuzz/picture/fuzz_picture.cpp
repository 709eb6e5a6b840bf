// Feeds arbitrary bytes through the picture loader exactly as the picker
// loads a clicked file: the same format, size and budget checks, then a decode
// straight to the mixer window's background size.
#include "ui/picture/pictureloader.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

namespace {

// The mixer window's background picture at 96 dpi.
const QSize target(449, 273);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // As in the program: the loader runs inside an application.
    static QCoreApplication app(*argc, *argv);
    // Qt's image code warns about every damaged input; millions of lines slow the run.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ui::PictureLoader::Result result = ui::PictureLoader::loadBytes(bytes, target);
    // A loaded picture fills the target exactly; a refused one is nothing at all.
    const bool loaded = result.outcome == ui::PictureLoader::Outcome::Loaded;
    if (loaded ? result.picture.size() != target : !result.picture.isNull())
        std::abort();
    return 0;
}
