#pragma once

class Form1;

// Copy, paste and the title's contrast readout, added to the mixer window
// without changing any of its own controls or handlers.
//
// Ctrl+C copies "#" and the web hex code; Ctrl+V reads a CSS color from the
// clipboard and moves the three sliders to it; a right-click on the swatch or
// either hex code readout opens a menu with the same commands, and copies of
// the mix as rgb(), hsl() and oklch(), under the title's contrast line, which
// is also the title's tooltip and accessible description. "Pick from screen"
// in that menu, or Ctrl+Shift+C, takes a color from anywhere on the screen and
// moves the sliders to it as paste does. "Type a color…", or Ctrl+L, opens a
// line where a color text is typed and taken as paste takes it.
void attachWebTools(Form1 *form);
