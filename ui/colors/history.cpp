#include "ui/colors/history.h"

#include "ui/store/colorstore.h"

#include <QMessageBox>
#include <QTimer>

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
    QObject::connect(&ColorsTaken::instance(), &ColorsTaken::taken, &store,
                     [&store](core::ColorNumber color, TakenHow how, const QString &text) {
                         store.addHistory(color, howWord(how), text);
                     });
}

void installHistoryListener()
{
    installHistoryListener(store::ColorStore::program(), [](const QString &problem) {
        // After the start, so that the mixer window is up behind it.
        QTimer::singleShot(0, [problem] {
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Colors not kept"), problem, QMessageBox::Ok);
            box->setObjectName(QStringLiteral("storeProblem"));
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
        });
    });
}
