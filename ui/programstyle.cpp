/*
 * Installs a proxy style that answers requests for the two toolbar extension icons with a
 * placeholder and passes the rest on to the base style. The placeholder is an icon engine that
 * remembers the request. Its drawing and querying methods, apart from key and clone, go through
 * icon(), which asks the base style once and keeps the answer.
 */
#include "ui/programstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <optional>

namespace ui {

namespace {

// A standard icon that asks the style for its pictures when it is first drawn
// or measured, and from then on is that icon.
class DeferredIcon : public QIconEngine
{
public:
    DeferredIcon(const QStyle *style, QStyle::StandardPixmap which, const QStyleOption *option,
                 const QWidget *widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
        // The option is the caller's and may be gone by the first drawing, so its direction is
        // copied now.
        if (option)
            m_direction = option->direction;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Even this question fetches the real icon, since only the style's answer tells whether it is
    // empty.
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("tintorama.deferred"); }
    QIconEngine *clone() const override { return new DeferredIcon(*this); }

private:
    QIcon &icon()
    {
        if (!m_icon) {
            // The style's own answer, for the widget and direction it was asked for.
            std::optional<QStyleOption> option;
            if (m_direction) {
                option.emplace();
                option->direction = *m_direction;
            }
            // A style destroyed meanwhile gives an empty icon, which is kept too: m_icon then
            // holds a value, so the style is not asked again.
            m_icon = m_style ? m_style->standardIcon(m_which, option ? &*option : nullptr, m_widget) : QIcon();
        }
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<Qt::LayoutDirection> m_direction;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

class ProgramStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        // The engine gets baseStyle(), not this object, whose answer would be another deferred
        // icon, and so on without end.
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredIcon(baseStyle(), which, option, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void useProgramStyle()
{
    QApplication::setStyle(new ProgramStyle);
}

} // namespace ui
