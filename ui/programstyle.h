#pragma once

namespace ui {

// Makes the program's style the application's: the desktop's own style (or
// the one named with -style), drawing every control as that style draws it,
// except that a standard icon read from an image file is read only when it
// is first drawn. The menu bar asks for its overflow button's icon as it is
// made, and reading that file loads every image format plugin Qt has, for
// a button that shows only when the menus do not fit in the window.
// Call once, before the first window is made.
void useProgramStyle();

} // namespace ui
