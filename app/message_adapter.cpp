#include "app/message_adapter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>

#include "resources/resource_ids.h"

namespace lexidor {

namespace {

// A posted window message, carried through Qt's event queue.
class WindowMessageEvent final : public QEvent {
  public:
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    WindowMessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam)
        : QEvent(Type()), message(message), wParam(wParam), lParam(lParam) {}

    const unsigned message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

constexpr int kButtonIds[] = {IDC_DEFINE, IDC_COMPLETE, IDC_ENDINGS, IDC_THESAURUS, IDC_SERVERS,
                              IDC_ABOUT,  IDC_QUIT,     IDC_COPY,    IDC_PASTE};

}  // namespace

MessageAdapter::MessageAdapter(MainWindow& window) : window_(window) {
    ConnectControls();
    window_.installEventFilter(this);
}

MessageAdapter::~MessageAdapter() {
    window_.removeEventFilter(this);
}

LRESULT MessageAdapter::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    ++messagesUnderWay_;
    const LRESULT result = procedure_->LEXIDORPROC(message, wParam, lParam);
    --messagesUnderWay_;
    HandleHeldMessages();
    return result;
}

void MessageAdapter::Hold(std::function<void()> onQuit) {
    holding_ = true;
    onQuit_ = std::move(onQuit);
}

void MessageAdapter::Release() {
    holding_ = false;
    onQuit_ = nullptr;
}

void MessageAdapter::Deliver(const Message& message) {
    if (!holding_) {
        SendMessage(message.message, message.wParam, message.lParam);
        return;
    }
    held_.push_back(message);
    const bool quit =
        message.message == WM_CLOSE ||
        (message.message == WM_COMMAND && message.wParam == static_cast<uintptr_t>(IDC_QUIT));
    if (quit && !quitAsked_) {
        quitAsked_ = true;
        onQuit_();
    }
}

// Only once the outermost message has returned, so that none of them runs inside the handling
// that held it.
void MessageAdapter::HandleHeldMessages() {
    if (messagesUnderWay_ != 0 || holding_ || handlingHeld_) {
        return;
    }
    handlingHeld_ = true;
    while (!held_.empty() && !holding_) {
        const Message message = held_.front();
        held_.pop_front();
        SendMessage(message.message, message.wParam, message.lParam);
    }
    handlingHeld_ = false;
}

void MessageAdapter::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    QCoreApplication::postEvent(this, new WindowMessageEvent(message, wParam, lParam));
}

void MessageAdapter::SendCommand(int id, uint16_t notification) {
    Deliver({WM_COMMAND, static_cast<uintptr_t>(id), MakeCommandParam(id, notification)});
}

bool MessageAdapter::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::Type()) {
        const auto* posted = static_cast<WindowMessageEvent*>(event);
        Deliver({posted->message, posted->wParam, posted->lParam});
        return true;
    }
    return QObject::event(event);
}

bool MessageAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Close) {
            // The procedure's default handling destroys the window; the close goes ahead, or
            // waits with the other held messages (the window stays until then).
            const bool held = holding_;
            Deliver({WM_CLOSE, 0, 0});
            event->setAccepted(!held);
            return true;
        }
        if (event->type() == QEvent::ThemeChange) {
            SendMessage(WM_SYSCOLORCHANGE, 0, 0);
        }
    }
    return QObject::eventFilter(watched, event);
}

void MessageAdapter::ConnectControls() {
    for (const int id : kButtonIds) {
        connect(window_.button(id), &QPushButton::clicked, this,
                [this, id] { SendCommand(id, BN_CLICKED); });
    }
    connect(window_.noIndexBox(), &QCheckBox::clicked, this,
            [this] { SendCommand(IDC_NOINDEX, BN_CLICKED); });
    // Only the user's choice, by mouse or by the keys, is "activated", also when it leaves
    // the selection where it was: the first item, which the program selects, can be taken too.
    connect(window_.wordList(), &QComboBox::activated, this,
            [this] { SendCommand(IDC_WORDLIST, CBN_SELCHANGE); });
    connect(window_.serverList(), &QListWidget::itemDoubleClicked, this,
            [this] { SendCommand(IDC_SERVERLIST, LBN_DBLCLK); });
}

}  // namespace lexidor
