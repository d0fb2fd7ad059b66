/*
 * Holds the look's state in one function-local object: whether it is registered, the style and
 * palette to give back, and the dialogs that were given the palette. Registering and unregistering
 * act on the application, applying acts on one dialog and remembers it, and a colour change goes
 * over both. Each of them that sets a new look takes its colours from ThreeDPalette.
 */
#include "app/three_d_look.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace lexidor {
namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

struct LookState {
    bool registered = false;
    QString previousStyle;
    QPalette previousPalette;
    // Does not own the dialogs; a pointer turns null when its dialog is destroyed.
    std::vector<QPointer<QWidget>> dialogs;
};

LookState& State() {
    static LookState state;
    return state;
}

}  // namespace

QPalette ThreeDPalette() {
    // The caller owns the style that create returns, and it is null when there is no such style;
    // the palette then starts from Qt's default.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QPalette palette = fusion ? fusion->standardPalette() : QPalette();
    delete fusion;
    // Roles that are not set here keep the colours of the base palette, so those are what a
    // rebuild after a colour change can alter.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, kFace);
        palette.setColor(group, QPalette::Button, kFace);
        palette.setColor(group, QPalette::Light, Qt::white);
        palette.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, kShadow);
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    // Disabled controls get shadow-grey text and a field background in the face colour, so that a
    // disabled field does not look ready for typing.
    palette.setColor(QPalette::Disabled, QPalette::Window, kFace);
    palette.setColor(QPalette::Disabled, QPalette::Button, kFace);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kShadow);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kShadow);
    palette.setColor(QPalette::Disabled, QPalette::Text, kShadow);
    palette.setColor(QPalette::Disabled, QPalette::Base, kFace);
    return palette;
}

void RegisterThreeDLook() {
    LookState& state = State();
    // A second registration would save the look itself as the previous style and palette, and the
    // original ones would be lost.
    if (state.registered) {
        return;
    }
    state.previousStyle = QApplication::style()->name();
    state.previousPalette = QApplication::palette();
    state.registered = true;
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ThreeDPalette());
}

void ApplyThreeDLook(QWidget* dialog) {
    if (dialog == nullptr) {
        return;
    }
    dialog->setPalette(ThreeDPalette());
    dialog->setBackgroundRole(QPalette::Window);
    dialog->setAutoFillBackground(true);
    std::vector<QPointer<QWidget>>& dialogs = State().dialogs;
    // Entries of destroyed dialogs are dropped at each call, so the list does not grow with every
    // dialog opened and closed.
    std::erase_if(dialogs, [](const QPointer<QWidget>& kept) { return kept.isNull(); });
    if (std::find(dialogs.begin(), dialogs.end(), dialog) == dialogs.end()) {
        dialogs.emplace_back(dialog);
    }
}

void ThreeDColorChange() {
    LookState& state = State();
    const QPalette palette = ThreeDPalette();
    if (state.registered) {
        QApplication::setPalette(palette);
    }
    // Dialogs are updated even when the look is not registered, because each carries a palette of
    // its own.
    for (const QPointer<QWidget>& dialog : state.dialogs) {
        if (dialog) {
            dialog->setPalette(palette);
        }
    }
}

void UnregisterThreeDLook() {
    LookState& state = State();
    if (!state.registered) {
        return;
    }
    state.registered = false;
    // Dialogs still open are only forgotten: they keep the palette set on them, but later colour
    // changes pass them by.
    state.dialogs.clear();
    QApplication::setStyle(state.previousStyle);
    QApplication::setPalette(state.previousPalette);
}

}  // namespace lexidor
