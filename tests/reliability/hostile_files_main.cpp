// Writes the hostile picture files into a directory, for a look by hand or as
// the seed corpus of the picture fuzz target (--regular-only leaves out what a
// fuzzer cannot read: directories, FIFOs, sockets and links).

#include "hostilefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool regularOnly = false;
    const char *dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--regular-only") == 0)
            regularOnly = true;
        else if (!dir)
            dir = argv[i];
        else
            dir = nullptr, i = argc;
    }
    if (!dir) {
        std::fprintf(stderr, "usage: tintorama_hostile_files [--regular-only] <directory>\n");
        return 2;
    }
    if (!QDir().mkpath(QFile::decodeName(dir))) {
        std::fprintf(stderr, "cannot make the directory %s\n", dir);
        return 1;
    }
    const QList<hostile::Entry> written = hostile::writeAll(QByteArray(dir), regularOnly);
    std::printf("%lld files written to %s\n", static_cast<long long>(written.size()), dir);
    return written.isEmpty() ? 1 : 0;
}
