// A second program on the colors store, for the tests that need one: it adds
// colors to the history of the store in a folder, saying "added N" after each
// commit, until told to stop or killed.
//
//   tintorama_store_writer [--as-nobody] [--file-limit BYTES] DIR FIRST COUNT
//
// --as-nobody drops to the user nobody first (for a root test run, where
// file permissions would not hold); --file-limit lets no file grow past BYTES,
// as a full disk would. Exit 0 when all were added, 3 when the store was or
// went off (its reason on standard error), 4 when the options could not be
// applied.
#include "ui/store/colorstore.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--as-nobody") == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return 4;
        } else if (std::strcmp(argv[i], "--file-limit") == 0 && i + 1 < argc) {
            const rlimit limit{rlim_t(std::atoll(argv[++i])), rlim_t(std::atoll(argv[i]))};
            // Writing past it fails with EFBIG, as on a full disk, instead of ending the program.
            std::signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 4;
        } else {
            return 4;
        }
    }
    if (argc - i != 3)
        return 4;
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    store::ColorStore store(QString::fromLocal8Bit(argv[i]));
    const int first = std::atoi(argv[i + 1]);
    const int count = std::atoi(argv[i + 2]);
    if (!store.isOn()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.problem()));
        return 3;
    }
    for (int n = 0; n < count; ++n) {
        if (!store.addHistory(first + n, QStringLiteral("typed"), QString::number(n))) {
            std::fprintf(stderr, "%s\n", qPrintable(store.problem()));
            return 3;
        }
        std::printf("added %d\n", n + 1);
        std::fflush(stdout);
    }
    return 0;
}
