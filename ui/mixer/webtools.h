#pragma once

class Form1;

// Copy, paste and the title's contrast readout, added to the mixer window
// without changing any of its own controls or handlers.
void attachWebTools(Form1 *form);
