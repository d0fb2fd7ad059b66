#include "app/control_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cstring>
#include <string>

namespace lexidor {

std::string ControlTextBytes(const QString& text, std::size_t limit) {
    std::string bytes = text.toUtf8().toStdString();
    if (limit == 0) {
        return {};
    }
    if (bytes.size() > limit - 1) {
        std::size_t end = limit - 1;
        // Step back over continuation bytes so that no character is cut in half.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;
        }
        bytes.resize(end);
    }
    return bytes;
}

int CopyControlText(const QString& text, char* buffer, int bufferSize) {
    if (bufferSize <= 0) {
        return 0;
    }
    const std::string bytes = ControlTextBytes(text, static_cast<std::size_t>(bufferSize));
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return static_cast<int>(bytes.size());
}

void InsertListItemKeepingField(QComboBox& combo, int index, const QString& text) {
    QLineEdit* field = combo.lineEdit();
    const QString fieldText = field != nullptr ? field->text() : QString();
    const int caret = field != nullptr ? field->cursorPosition() : 0;
    const int selectionStart = field != nullptr ? field->selectionStart() : -1;
    const int selectionLength = field != nullptr ? field->selectionLength() : 0;

    const QSignalBlocker quiet(&combo);
    // QComboBox makes the first item of an empty list current and shows it in the field.
    combo.insertItem(index, text);
    if (field == nullptr) {
        return;
    }
    if (field->text() != fieldText) {
        field->setText(fieldText);
    }
    if (selectionStart >= 0 && caret == selectionStart) {
        // Selected backwards: the caret stays at the selection's start.
        field->setSelection(selectionStart + selectionLength, -selectionLength);
    } else if (selectionStart >= 0) {
        field->setSelection(selectionStart, selectionLength);
    } else {
        field->setCursorPosition(caret);
    }
}

}  // namespace lexidor
