#include "ui/eyedropper/colorportal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A channel of 0 to 1, as the portal gives it, rounded to 8 bits.
int channel(double v)
{
    if (!std::isfinite(v))
        return -1;
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The "color" of a successful answer: a structure of three doubles.
std::optional<QColor> colorOf(const QVariantMap &results)
{
    const QVariant v = results.value(QStringLiteral("color"));
    if (!v.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType || arg.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double r = 0, g = 0, b = 0;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    const int red = channel(r), green = channel(g), blue = channel(b);
    if (red < 0 || green < 0 || blue < 0)
        return std::nullopt;
    return QColor(red, green, blue);
}

} // namespace

ColorPortal::ColorPortal(QObject *parent)
    : QObject(parent)
{
}

void ColorPortal::pick(const QString &parentWindow)
{
    stopListening(true);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit failed();
        return;
    }
    // The answer comes on a path made of our bus name and a token of our
    // choosing; listening before asking means no answer can slip by.
    const QString token = QStringLiteral("tintorama%1").arg(++m_questions);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listen(portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("PickColor"));
    call << parentWindow << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyMilliseconds), this);
    const unsigned question = m_questions;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, question] {
        watcher->deleteLater();
        if (question != m_questions || !isAsking())
            return; // dropped for a newer question, or answered already
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            // No portal, none with PickColor, or no reply in time: there is
            // no eyedropper of its own to close.
            stopListening(false);
            emit failed();
            return;
        }
        // A portal older than the token names its own path.
        const QString path = reply.value().path();
        if (path != m_request) {
            stopListening(false);
            listen(path);
        }
    });
}

void ColorPortal::listen(const QString &request)
{
    m_request = request;
    // Qt D-Bus names the slot as a SLOT() string (here and in stopListening): it has no member-pointer form.
    QDBusConnection::sessionBus().connect(portalService, request, requestInterface, QStringLiteral("Response"),
                                          this, SLOT(response(uint, QVariantMap, QDBusMessage)));
}

void ColorPortal::stopListening(bool close)
{
    if (m_request.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(portalService, m_request, requestInterface, QStringLiteral("Response"), this,
                   SLOT(response(uint, QVariantMap, QDBusMessage)));
    // Tells the portal to take its eyedropper down, if it still shows one.
    if (close)
        bus.call(QDBusMessage::createMethodCall(portalService, m_request, requestInterface, QStringLiteral("Close")),
                 QDBus::NoBlock);
    m_request.clear();
}

void ColorPortal::response(uint code, const QVariantMap &results, const QDBusMessage &message)
{
    if (!isAsking() || message.path() != m_request)
        return;
    stopListening(false);
    // 0 is success, 1 the user cancelling, anything else the portal saying no.
    if (code == 1) {
        emit cancelled();
        return;
    }
    const std::optional<QColor> color = code == 0 ? colorOf(results) : std::nullopt;
    if (!color) {
        emit failed();
        return;
    }
    emit picked(*color);
}
