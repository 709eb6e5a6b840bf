#pragma once

#include "ui/mixer/taken.h"

#include <QString>

#include <functional>

namespace store {
class ColorStore;
}

// How a color came, as the history keeps and shows it: "pasted", "picked",
// "typed", "background", "suggested", "copied".
QString howWord(TakenHow how);

// Keeps every color the user takes (ColorsTaken) in the store's history.
// tell hears, once, why the store cannot be used: at once when it is off
// already, or when a write fails later; history is then off for the run.
void installHistoryListener(store::ColorStore &store, std::function<void(const QString &)> tell);

// The same for the mixer window: the program's own store, opened at the first
// color taken, with a problem told once in a message box that does not hold
// up the mixer.
void installHistoryListener();
