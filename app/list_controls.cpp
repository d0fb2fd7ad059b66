#include "app/list_controls.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace lexidor {

void ListBoxControl::SendListMessage(unsigned message, const char* text) {
    const QSignalBlocker quiet(list_);
    if (message == LB_RESETCONTENT) {
        list_->clear();
    } else if (message == LB_ADDSTRING && text != nullptr) {
        list_->addItem(QString::fromUtf8(text));
    }
}

void ComboBoxControl::SendListMessage(unsigned message, const char* text) {
    const QSignalBlocker quiet(combo_);
    if (message == CB_RESETCONTENT) {
        combo_->clear();  // also empties an editable combo box's field, as the message does
    } else if (message == CB_ADDSTRING && text != nullptr) {
        // QComboBox makes the first item of an empty list current; the list must stay
        // without a selection and the field keep its text.
        const int selected = combo_->currentIndex();
        const QString fieldText = combo_->isEditable() ? combo_->currentText() : QString();
        combo_->addItem(QString::fromUtf8(text));
        if (combo_->currentIndex() != selected) {
            combo_->setCurrentIndex(selected);
            if (combo_->isEditable()) {
                combo_->setEditText(fieldText);
            }
        }
    }
}

}  // namespace lexidor
