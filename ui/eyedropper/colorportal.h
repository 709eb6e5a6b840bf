#pragma once

#include <QColor>
#include <QDBusMessage>
#include <QObject>
#include <QString>

// Asks the desktop portal (org.freedesktop.portal.Screenshot, PickColor) to let
// the user pick a color anywhere on the screen. On Wayland only the desktop
// may read the screen: the portal draws its own eyedropper and answers with the
// color, or with a refusal.
class ColorPortal : public QObject
{
    Q_OBJECT

public:
    // How long the portal may take to take the question, not the user to pick.
    static constexpr int replyMilliseconds = 5000;

    explicit ColorPortal(QObject *parent = nullptr);

    // parentWindow is the portal's handle of the asking window ("x11:ID"), or
    // empty. A question still open is dropped for the new one: a portal that
    // never answers must not keep the user from asking again.
    void pick(const QString &parentWindow);
    bool isAsking() const { return !m_request.isEmpty(); }

signals:
    void picked(const QColor &color);
    void cancelled();
    // No portal, no PickColor, no answer in time, or a refusal.
    void failed();

private slots:
    void response(uint code, const QVariantMap &results, const QDBusMessage &message);

private:
    void listen(const QString &request);
    // close: ask the portal to take down an eyedropper it may still show.
    void stopListening(bool close);

    QString m_request; // the object path that answers the open question
    unsigned m_questions = 0;
};
