#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTextStream;

namespace store {
class ColorStore;
}

// The commands that scripts run instead of the mixer window
// ("tintorama contrast ...", "tintorama history ..."). Each is a small class
// in a file of its own; the table in commands.cpp lists them.
namespace commands {

// One table of exit statuses, as the commands' help texts describe them.
enum Exit : int {
    Success = 0,  // done, and whatever was asked for holds
    NotMet = 1,   // done, but the answer is "no" (a level not reached, a palette not there, a pick cancelled)
    BadInput = 2, // the arguments, a file or the store cannot be used; one line on standard error says why
};

// What a command needs of Qt before it runs: a plain QCoreApplication, a
// QGuiApplication (pixels, fonts, the clipboard) or a QApplication (widgets,
// a display), or a QGuiApplication on the offscreen platform (fonts and
// pixels, never the screen). The dispatcher creates it; tests create their own.
enum class Needs { Core, Gui, Widgets, Pixels };

class Command
{
public:
    virtual ~Command() = default;

    // The word that names it on the command line.
    virtual QString name() const = 0;
    // One line for "tintorama --help".
    virtual QString summary() const = 0;
    // The whole text of "tintorama NAME --help".
    virtual QString help() const = 0;
    virtual Needs needs() const { return Needs::Core; }

    // Runs with the arguments after the command's name. Writes its result to
    // out and its errors, one line each, to err; returns an Exit.
    virtual int run(const QStringList &args, QTextStream &out, QTextStream &err) = 0;
};

// Every command, in the order "tintorama --help" lists them.
const std::vector<std::unique_ptr<Command>> &all();
const Command *find(const QString &name);

// Whether the command line asks for a command (or for the program's help)
// rather than the mixer window: its first argument is a command's name,
// "--help" or "-h".
bool wanted(int argc, char **argv);

// Runs the command that the command line names, inside the application
// object it needs, and returns the process's exit status. Answers "--help"
// and "NAME --help" itself.
int dispatch(int argc, char **argv);

// Runs one command in this process, with an application object already
// there; what the tests call. "--help" among the arguments prints the help.
int runInProcess(const QString &name, const QStringList &args, QTextStream &out, QTextStream &err);

// Reads arguments that may be "--json" alone: sets json when it is there.
// Any other argument is refused with one line of error naming the command
// `who`, and false is returned.
bool onlyJson(const QStringList &args, const QString &who, QTextStream &err, bool &json);

// Opens the program's color store for the command named `who` ("palette
// list"); when the store cannot be used, writes the one line of error that
// says why and returns null (the command then ends with BadInput).
std::unique_ptr<store::ColorStore> openStore(const QString &who, QTextStream &err);

// The text of "tintorama --help".
QString programHelp();

} // namespace commands
