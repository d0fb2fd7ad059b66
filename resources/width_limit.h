#pragma once

// Keeps a single-line edit field from scrolling sideways: it takes no more text than its
// width shows. Typing, pasting or dropping text that would not fit is refused as a whole. Text
// set by the program is left alone, and a text that is already too wide (set by the program)
// may still be edited as long as the edit makes it narrower.

class QLineEdit;

namespace lexidor {

void LimitTextToWidth(QLineEdit* edit);

// The width in pixels that edit shows text in.
int VisibleTextWidth(const QLineEdit* edit);

}  // namespace lexidor
