#pragma once

// How a carriage return that does not end a line shows in the output pane: the line keeps it,
// as one character, instead of breaking at it. The writer of the pane puts it there; whatever
// reads the pane's text (the word picker's filter) takes it back as CR.

#include <QChar>

namespace lexidor {

constexpr QChar kLoneCarriageReturnMark = QChar(0x240D);  // SYMBOL FOR CARRIAGE RETURN

}  // namespace lexidor
