// A Qt plugin that plays the user inside the installed, unmodified client: Qt loads it when
// QT_QPA_GENERIC_PLUGINS names "lexidoruser" and QT_PLUGIN_PATH leads to it. It fills the
// Servers dialog that a first start opens, looks one word up with Define, waits for the
// definition in the transcript, writes what it saw to a report file and quits with the Quit
// button, so that the program saves its settings the way it does for a person.
//
// Read from the environment: LEXIDOR_USER_SERVER and LEXIDOR_USER_PORT (the server to add),
// LEXIDOR_USER_WORD (the word), LEXIDOR_USER_EXPECT (a piece of text that ends the wait) and
// LEXIDOR_USER_REPORT (the report's path); with LEXIDOR_USER_STAY=1 the window is left open
// after the report, for the test to end the program another way. The report holds "desktop file:
// NAME", then "transcript:" and the transcript. After 20 seconds without the expected text it gives
// up.

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

namespace {

QString Setting(const char* name) {
    return qEnvironmentVariable(name);
}

template <typename Widget>
Widget* FindByAccessibleName(QWidget* root, const QString& name) {
    for (Widget* widget : root->findChildren<Widget*>()) {
        if (widget->accessibleName() == name) {
            return widget;
        }
    }
    return nullptr;
}

QPushButton* FindButton(QWidget* root, const QString& text) {
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class UserDriver : public QObject {
  public:
    UserDriver() : deadline_(20000) {
        connect(&timer_, &QTimer::timeout, this, &UserDriver::Step);
        timer_.start(50);
    }

  private:
    enum class Stage { kServers, kDefine, kWait, kDone };

    // One action a tick, as a person would make them one after another.
    void Step() {
        if (stage_ != Stage::kDone && deadline_.hasExpired()) {
            GiveUp();
            return;
        }
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            FillServersDialog(dialog);
            return;
        }
        QWidget* window = MainWindow();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        auto* transcript = FindByAccessibleName<QPlainTextEdit>(window, "Transcript");
        switch (stage_) {
            case Stage::kServers:
            case Stage::kDefine:
                if (auto* word = FindByAccessibleName<QComboBox>(window, "Word")) {
                    word->setEditText(Setting("LEXIDOR_USER_WORD"));
                    FindButton(window, "&Define")->click();
                    stage_ = Stage::kWait;
                }
                return;
            case Stage::kWait:
                if (transcript->toPlainText().contains(Setting("LEXIDOR_USER_EXPECT"))) {
                    WriteReport(transcript->toPlainText());
                    stage_ = Stage::kDone;
                    if (Setting("LEXIDOR_USER_STAY") != QLatin1String("1")) {
                        FindButton(window, "&Quit")->click();
                    }
                }
                return;
            case Stage::kDone:
                return;
        }
    }

    void FillServersDialog(QWidget* dialog) {
        auto* address = FindByAccessibleName<QLineEdit>(dialog, "Server address");
        auto* port = FindByAccessibleName<QLineEdit>(dialog, "Port");
        if (address == nullptr || port == nullptr) {
            return;
        }
        if (stage_ != Stage::kServers) {
            FindButton(dialog, "&Ok")->click();
            return;
        }
        address->setText(Setting("LEXIDOR_USER_SERVER"));
        port->setText(Setting("LEXIDOR_USER_PORT"));
        FindButton(dialog, "&Add")->click();
        stage_ = Stage::kDefine;
    }

    // A window the driver does not know (a message box, say) or an answer that never came:
    // the report says what was on screen, and the run ends at once with status 3.
    void GiveUp() {
        QWidget* window = MainWindow();
        auto* transcript =
            window ? FindByAccessibleName<QPlainTextEdit>(window, "Transcript") : nullptr;
        QWidget* modal = QApplication::activeModalWidget();
        WriteReport((modal ? "open window: " + modal->windowTitle() + "\n" : QString()) +
                    (transcript ? transcript->toPlainText() : QString()));
        std::_Exit(3);
    }

    static QWidget* MainWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (FindByAccessibleName<QPlainTextEdit>(widget, "Transcript") != nullptr) {
                return widget;
            }
        }
        return nullptr;
    }

    static void WriteReport(const QString& transcript) {
        QFile report(Setting("LEXIDOR_USER_REPORT"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            report.write("desktop file: " + QGuiApplication::desktopFileName().toUtf8() + "\n");
            report.write("transcript:\n" + transcript.toUtf8() + "\n");
        }
    }

    QTimer timer_;
    QDeadlineTimer deadline_;
    Stage stage_ = Stage::kServers;
};

}  // namespace

class UserDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "user_driver.json")

  public:
    QObject* create(const QString& key, const QString&) override {
        return key == QLatin1String("lexidoruser") ? new UserDriver : nullptr;
    }
};

#include "user_driver.moc"
