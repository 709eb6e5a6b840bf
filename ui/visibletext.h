#pragma once

#include <QString>

namespace ui {

// How the characters that would act on the layout are written out.
enum class Escapes {
    Pictures,    // C0 controls as their control pictures ("\n" as U+240A), the others as "<U+202E>"
    Backslashes, // "\n", "\r", "\t", "\u202e", "\U000e0001", as a programmer types them
};

// Text from outside the program (a file name, the clipboard) fit to be shown
// in a line: every character that would act on the layout instead of showing
// (controls such as a newline, direction overrides, line separators,
// invisible marks and fillers) is written out visibly, so the text can neither
// break nor reorder the line around it. The joiners that scripts and emoji
// need, and the tags that spell out flags, stay as they are. With a limit, at
// most that many characters of the text are shown, then "…".
QString visibleText(const QString &text, Escapes escapes = Escapes::Pictures, qsizetype limit = -1);

} // namespace ui
