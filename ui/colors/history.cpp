/*
 * Turns each color announced by the ColorsTaken singleton into a history entry, stored with a word
 * for how it came. Both installers connect to that same signal: one writes to a store handed in
 * and passes its failures to a callback, the other fetches the program's store inside the slot and
 * shows the problem itself. Each further install adds a connection, so a color would then be
 * written once for each.
 */
#include "ui/colors/history.h"

#include "ui/store/colorstore.h"

#include <QCoreApplication>
#include <QMessageBox>

QString howWord(TakenHow how)
{
    switch (how) {
    case TakenHow::Pasted:
        return QStringLiteral("pasted");
    case TakenHow::Picked:
        return QStringLiteral("picked");
    case TakenHow::Typed:
        return QStringLiteral("typed");
    case TakenHow::Background:
        return QStringLiteral("background");
    case TakenHow::Suggested:
        return QStringLiteral("suggested");
    case TakenHow::Copied:
        return QStringLiteral("copied");
    }
    return QStringLiteral("taken");
}

void installHistoryListener(store::ColorStore &store, std::function<void(const QString &)> tell)
{
    if (!store.isOn()) {
        tell(store.problem());
        return;
    }
    QObject::connect(&store, &store::ColorStore::failed, &store, tell);
    // With the store as context object, the connection ends when the store does, so the captured
    // reference cannot dangle.
    QObject::connect(&ColorsTaken::instance(), &ColorsTaken::taken, &store,
                     [&store](core::ColorNumber color, TakenHow how, const QString &text) {
                         store.addHistory(color, howWord(how), text);
                     });
}

void installHistoryListener()
{
    // The store opens at the first color taken, not at the start, which it
    // would make slower and larger for a user who takes none.
    QObject::connect(&ColorsTaken::instance(), &ColorsTaken::taken, QCoreApplication::instance(),
                     [](core::ColorNumber color, TakenHow how, const QString &text) {
                         static bool told = false;
                         store::ColorStore &s = store::ColorStore::program();
                         if (s.isOn())
                             s.addHistory(color, howWord(how), text);
                         // Asked again after the write, because a failed addHistory can turn the
                         // store off.
                         if (s.isOn() || told)
                             return;
                         told = true;
                         // The box has no parent; WA_DeleteOnClose frees it.
                         auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Colors not kept"),
                                                     s.problem(), QMessageBox::Ok);
                         box->setObjectName(QStringLiteral("storeProblem"));
                         box->setTextFormat(Qt::PlainText);
                         box->setAttribute(Qt::WA_DeleteOnClose);
                         box->setModal(false);
                         box->show();
                     });
}
