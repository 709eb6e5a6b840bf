/*
 * Turns the first word of the command line into a command object and runs it with the words after
 * it. dispatch decodes the arguments, builds the kind of Qt application that the command's needs()
 * names, and hands over to runInProcess, which answers a request for help or calls run. Finding,
 * listing and recognising commands go through one table, built on first use. dispatch takes for
 * granted that wanted has said yes to the same arguments: it reads the first one and uses the
 * command found without a test.
 */
#include "app/commands/command.h"
#include "app/commands/pick.h"
#include "app/display.h"
#include "ui/store/colorstore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace commands {

// Each is defined beside its class, which sits in an unnamed namespace there, so this is the one
// way to reach it.
std::unique_ptr<Command> makeContrast();
std::unique_ptr<Command> makeHistory();
std::unique_ptr<Command> makePalette();

namespace {

std::vector<std::unique_ptr<Command>> makeTable()
{
    std::vector<std::unique_ptr<Command>> table;
    // One line a command, in the order the help lists them.
    table.push_back(makeContrast());
    table.push_back(makePick());
    table.push_back(makeHistory());
    table.push_back(makePalette());
    return table;
}

bool isHelp(const QString &arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

} // namespace

const std::vector<std::unique_ptr<Command>> &all()
{
    // Built on the first call and kept until the process ends, so the pointers that find gives out
    // stay valid.
    static const auto table = makeTable();
    return table;
}

const Command *find(const QString &name)
{
    for (const auto &command : all())
        if (command->name() == name)
            return command.get();
    return nullptr;
}

bool wanted(int argc, char **argv)
{
    if (argc < 2)
        return false;
    const QString first = QString::fromLocal8Bit(argv[1]);
    return isHelp(first) || find(first) != nullptr;
}

bool onlyJson(const QStringList &args, const QString &who, QTextStream &err, bool &json)
{
    // Cleared first, so no arguments means plain text. A refusal after "--json" leaves it true:
    // look at the return value before json.
    json = false;
    for (const QString &arg : args) {
        if (arg != QLatin1String("--json")) {
            err << "tintorama " << who << ": unknown argument '" << arg << "'\n";
            return false;
        }
        json = true;
    }
    return true;
}

std::unique_ptr<store::ColorStore> openStore(const QString &who, QTextStream &err)
{
    auto s = std::make_unique<store::ColorStore>(store::ColorStore::programFolder());
    if (s->isOn())
        return s;
    err << "tintorama " << who << ": " << s->problem() << "\n";
    return nullptr;
}

QString programHelp()
{
    QString text = QStringLiteral("Usage: tintorama [Qt options]\n"
                                  "       tintorama COMMAND [ARGUMENTS] [--json]\n"
                                  "\n"
                                  "Without a command, starts the color mixer window.\n");
    if (!all().empty()) {
        text += QStringLiteral("\nCommands:\n");
        // A name is filled up to ten characters: "contrast" gets two spaces, then the two in the
        // format.
        for (const auto &command : all())
            text += QStringLiteral("  %1  %2\n").arg(command->name(), -10).arg(command->summary());
        text += QStringLiteral("\n'tintorama COMMAND --help' describes one command.\n");
    }
    text += QStringLiteral("\nExit status: 0 success, 1 the answer is no (see each command), 2 bad input.\n");
    return text;
}

int runInProcess(const QString &name, const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Command *command = find(name);
    if (!command) {
        err << "tintorama: no command '" << name << "'; 'tintorama --help' lists them\n";
        return BadInput;
    }
    // Help wins over running wherever it stands, even beside bad arguments, up to a "--", after
    // which the words are left to the command.
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        if (isHelp(arg)) {
            out << command->help();
            return Success;
        }
    }
    // run is not const, since a command may keep figures in its members; the table's objects are
    // not const themselves, which is what makes the cast allowed.
    return const_cast<Command *>(command)->run(args, out, err);
}

int dispatch(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (isHelp(args.first())) {
        out << programHelp();
        return Success;
    }
    const QString name = args.takeFirst();
    const Command *command = find(name);
    // Only the application object the command needs: a command that reads no
    // pixels runs without a display.
    std::unique_ptr<QCoreApplication> app;
    // Qt is shown the program's name alone, so that it does not read the command's arguments as
    // its own options.
    int qtArgc = 1;
    switch (command->needs()) {
    case Needs::Core:
        app = std::make_unique<QCoreApplication>(qtArgc, argv);
        break;
    case Needs::Gui:
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
        break;
    case Needs::Pixels:
        // Fonts and pixels alone: the same on any machine, with or without a display.
        // Qt's own notes (a missing runtime directory, say) would only get in
        // the way of the command's one line of error.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
        break;
    case Needs::Widgets: {
        // A command about the screen: without a display it says so in one
        // line, as the mixer window does, and ends with its own status.
        display::setUnavailableStatus(BadInput);
        display::choosePlatform(qtArgc, argv);
        // Lives to the end of this block, and so covers both the making of the application and
        // requireScreen.
        const display::StartGuard starting;
        app = std::make_unique<QApplication>(qtArgc, argv);
        display::requireScreen();
        break;
    }
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tintorama"));
    const int status = runInProcess(name, args, out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace commands
