#pragma once

// The main window as widgets: a fixed-size top-level window of the class "qtmLexidor" with
// caption "Lexidor", a system menu and a minimize box but no maximize box, built hidden from
// the IDD_MAIN template with its 17 controls at their template places and in template Tab
// order, at the template's position. It shows the open-book icon.
//
// It does nothing by itself: its controls' signals and its events reach the main window's
// procedure through the message adapter (app/message_adapter.h).

#include <QWidget>

#include "resources/dialog_builder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lexidor {

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    MainWindow();

    const BuiltDialog& built() const { return built_; }
    // The control with this id (resources/resource_ids.h), or nullptr.
    QWidget* control(int id) const { return built_.control(id); }
    QPushButton* button(int id) const;

    QLabel* statusLine() const;
    QComboBox* wordBox() const;
    QPlainTextEdit* outputPane() const;
    QListWidget* serverList() const;
    QComboBox* wordList() const;
    QCheckBox* noIndexBox() const;

  private:
    BuiltDialog built_;
};

}  // namespace lexidor
