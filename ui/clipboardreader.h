#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace ui {

// Reads the clipboard's text without waiting in the event loop: on X11 the
// request goes to the program holding the clipboard from a window of the
// reader's own, and its answer comes in as an event, so the window goes on
// answering the keyboard and the mouse meanwhile. Each request to that
// program waits at most requestMilliseconds, the whole read at most
// readMilliseconds. Off X11 (Wayland, offscreen) Qt's clipboard is read.
class ClipboardReader : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Text,   // the text it holds
        NoText, // nothing holds the clipboard, or what it holds is no text
        Silent, // the program holding it did not answer in time
        Closed, // that program closed before sending its text
    };
    Q_ENUM(Outcome)

    static constexpr int requestMilliseconds = 2000;
    static constexpr int readMilliseconds = 5000;
    // Longer texts are cut there; no color is that long.
    static constexpr int maxTextBytes = 1 << 20;

    explicit ClipboardReader(QObject *parent = nullptr);
    ~ClipboardReader() override;

    // Starts a read, or joins the one under way: every read ends in one done(),
    // at once where nothing has to be waited for.
    void read();
    bool isReading() const;

signals:
    void done(ui::ClipboardReader::Outcome outcome, const QString &text);

private:
    class X11Read;
    void finish(Outcome outcome, const QString &text);

    std::unique_ptr<X11Read> m_read;
};

} // namespace ui
