/*
 * Carries calls made with plain C strings over to the main window's widgets, reading incoming text
 * as UTF-8 and copying outgoing text into the caller's buffer. Output text alone takes another
 * way, through the function given at construction. The word history has no store here: it is the
 * item list of the word box, whose edit field is read and set separately.
 */
#include "app/widget_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/control_text.h"

namespace lexidor {

WidgetHost::WidgetHost(MainWindow& window, std::function<void(const char* piece)> appendText)
    : window_(window), appendText_(std::move(appendText)) {}

void WidgetHost::AppendText(const char* piece) {
    appendText_(piece);
}

void WidgetHost::SetStatusText(const char* text) {
    window_.statusLine()->setText(QString::fromUtf8(text));
}

void WidgetHost::SetWordBoxText(const char* text) {
    window_.wordBox()->lineEdit()->setText(QString::fromUtf8(text));
}

void WidgetHost::SetCaption(const char* text) {
    window_.setWindowTitle(QString::fromUtf8(text));
}

void WidgetHost::AlertBeep() {
    QApplication::beep();
}

void WidgetHost::ResetWordList() {
    window_.wordList()->clear();
}

void WidgetHost::AddCandidateWord(const char* word) {
    QComboBox* list = window_.wordList();
    list->addItem(QString::fromUtf8(word));
    // Selecting after each add keeps the first candidate shown: after three words, index 0 is
    // still the current one.
    list->setCurrentIndex(0);
}

int WidgetHost::GetWordBoxText(char* buffer, int size) {
    return CopyControlText(window_.wordBox()->lineEdit()->text(), buffer, size);
}

bool WidgetHost::IsNoIndexChecked() {
    return window_.noIndexBox()->isChecked();
}

int WidgetHost::HistoryCount() {
    return window_.wordBox()->count();
}

int WidgetHost::GetHistoryItem(int index, char* buffer, int size) {
    // itemText gives the empty text for an index out of range.
    return CopyControlText(window_.wordBox()->itemText(index), buffer, size);
}

void WidgetHost::InsertHistoryItem(int index, const char* word) {
    // With a plain insertItem, the first item put into an empty combo box becomes current and
    // replaces the text in the field.
    InsertListItemKeepingField(*window_.wordBox(), index, QString::fromUtf8(word));
}

int WidgetHost::GetServerListSelection() {
    const QList<QListWidgetItem*> selected = window_.serverList()->selectedItems();
    // Rows count from 0, so -1 cannot be mistaken for the first server.
    return selected.isEmpty() ? -1 : window_.serverList()->row(selected.first());
}

}  // namespace lexidor
