#include "app/main_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "app/transcript_layout_release.h"
#include "app/width_limit.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"

namespace lexidor {

namespace {

// Assistive technology sees the main window as a window (a frame), as it sees dialogs, rather
// than as a plain area of some other window.
QAccessibleInterface* AccessibleMainWindow(const QString& className, QObject* object) {
    if (className != QLatin1String(MainWindow::staticMetaObject.className()) ||
        !object->isWidgetType()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

// No maximize box: the window keeps its template size.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}  // namespace

MainWindow::MainWindow() : QWidget(nullptr, kWindowFlags), built_(kMainWindowTemplate, this) {
    [[maybe_unused]] static const bool factoryInstalled = [] {
        QAccessible::installFactory(AccessibleMainWindow);
        return true;
    }();
    setObjectName(QString::fromUtf8(kMainWindowTemplate.windowClass));
    setWindowIcon(LoadIcon(IDI_APP));
    LimitFieldsToWidth(kMainWindowTemplate, built_);
    // The template places the window in dialog units from the screen's corner.
    move(built_.toPixels(kMainWindowTemplate.x, kMainWindowTemplate.y, 0, 0).topLeft());
    // The transcript only grows: the program's appends are not kept for undoing, which would
    // hold a record of every piece for the whole run.
    outputPane()->document()->setUndoRedoEnabled(false);
    // Nor are the layouts of lines far above the end, which Qt would keep for every line.
    new TranscriptLayoutRelease(*outputPane());
    // As in any dialog, the first tab stop has the focus when the window comes up.
    wordBox()->setFocus();
}

QPushButton* MainWindow::button(int id) const {
    return built_.control<QPushButton>(id);
}
QLabel* MainWindow::statusLine() const {
    return built_.control<QLabel>(IDC_STATUS);
}
QComboBox* MainWindow::wordBox() const {
    return built_.control<QComboBox>(IDC_WORD);
}
QPlainTextEdit* MainWindow::outputPane() const {
    return built_.control<QPlainTextEdit>(IDC_OUTPUT);
}
QListWidget* MainWindow::serverList() const {
    return built_.control<QListWidget>(IDC_SERVERLIST);
}
QComboBox* MainWindow::wordList() const {
    return built_.control<QComboBox>(IDC_WORDLIST);
}
QCheckBox* MainWindow::noIndexBox() const {
    return built_.control<QCheckBox>(IDC_NOINDEX);
}

}  // namespace lexidor
