#pragma once

// Moving text between the program's 8-bit (UTF-8) buffers and the controls' Qt strings, and
// changing a combo box's list the way the list messages do: without touching its edit field.

#include <QString>
#include <cstddef>
#include <string>

class QComboBox;

namespace lexidor {

// text as 8-bit (UTF-8) characters, at most limit - 1 bytes, cut before a character that
// would not fit whole.
std::string ControlTextBytes(const QString& text, std::size_t limit);

// Copies at most bufferSize - 1 bytes of text's UTF-8 form, whole characters only, and a NUL
// into buffer; returns the number of bytes copied. A buffer of size 0 or less gets nothing.
int CopyControlText(const QString& text, char* buffer, int bufferSize);

// Inserts an item into combo's list at index, leaving the edit field's text, caret and
// selection as they were and emitting no selection signal.
void InsertListItemKeepingField(QComboBox& combo, int index, const QString& text);

}  // namespace lexidor
