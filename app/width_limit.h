#pragma once

// Keeps a single-line edit field from scrolling sideways: it takes no more text than its
// width shows. Typing, pasting or dropping text that would not fit is refused as a whole. Text
// set by the program is left alone, and a text that is already too wide (set by the program)
// may still be edited as long as the edit makes it narrower.
//
// Being single-line fields, they keep of what comes into them (typed, pasted, dropped or set by
// the program) only what stands before its first CR or LF, and the text around it stays: no
// request made from a field spans two lines. Such a text is taken whatever its width, since
// refusing it would leave the line break in the field.
//
// A template says which fields scroll: a single-line edit without ES_AUTOHSCROLL and an
// editable combo box without CBS_AUTOHSCROLL do not. The builder only makes the widgets; the
// windows built from a template call LimitFieldsToWidth on what it made.

class QLineEdit;

namespace lexidor {

class BuiltDialog;
struct DialogTemplate;

void LimitTextToWidth(QLineEdit* edit);

// Limits every field of built that its template marks as not scrolling sideways.
void LimitFieldsToWidth(const DialogTemplate& dialogTemplate, const BuiltDialog& built);

// The width in pixels that edit shows text in.
int VisibleTextWidth(const QLineEdit* edit);

}  // namespace lexidor
