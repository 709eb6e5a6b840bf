#pragma once

#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>

// The yardstick for a slider step: the mixer window as any Qt program would
// write it, with plain QLabel and QScrollBar on the same rectangles, in the
// same fonts and colors, and the same handlers, colors set through palettes.
namespace bench {

class StockMixer : public QWidget
{
public:
    StockMixer();

    QScrollBar *red;
    QScrollBar *green;
    QScrollBar *blue;

    // The swatch's double-click: the mix becomes the window's background.
    void takeMixAsBackground();
    // A picture stretched behind the controls, scaled once to the screen's pixels.
    void setPicture(const QImage &picture);

private:
    void channelChanged(QScrollBar *bar, QLabel *readout, int shift);
    void showMix();

    QMenuBar *m_menuBar;
    QWidget *m_client;
    QLabel *m_readouts[3];
    QLabel *m_swatch;
    QLabel *m_title;
    QLabel *m_bgrHex;
    QLabel *m_webHex;
    QLabel *m_credit;
    QLabel *m_activeCaption;
    QLabel *m_activeCode;
    QLabel *m_picture;
};

} // namespace bench
