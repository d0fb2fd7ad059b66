#pragma once

// The program's two icons, 32 x 32 pixels in 16 colours: a closed book (IDI_PROGRAM, 100, the
// program file's) and an open book (IDI_APP, 101, the window's and the About dialog's). The
// pictures are compiled in; nothing is read from disk.

#include <QIcon>
#include <QPixmap>

namespace lexidor {

// The icon with this resource id; a null icon for any other id.
QIcon LoadIcon(int id);
// The icon's picture at its own size; a null pixmap for any other id.
QPixmap LoadIconPixmap(int id);

}  // namespace lexidor
