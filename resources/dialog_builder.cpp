#include "resources/dialog_builder.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "resources/icons.h"
#include "resources/wide_list_combo_box.h"

namespace lexidor {
namespace {

using namespace style;

bool Has(const ControlTemplate& control, uint32_t bits) {
    return (control.style & bits) == bits;
}

// Scales value by numerator / denominator, rounding to the nearest pixel.
int MulDiv(int value, int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

QString TextOf(const ControlTemplate& control) {
    return QString::fromUtf8(control.text != nullptr ? control.text : "");
}

QLabel* MakeLabel(const ControlTemplate& control) {
    auto* label = new QLabel(TextOf(control));
    label->setTextFormat(Qt::PlainText);  // a status text from a server is never markup
    label->setWordWrap(true);
    const Qt::Alignment horizontal = Has(control, SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QWidget* MakeEdit(const ControlTemplate& control) {
    if (Has(control, ES_MULTILINE)) {
        auto* edit = new QPlainTextEdit;
        // Automatic horizontal scrolling means lines run on instead of wrapping.
        edit->setLineWrapMode(Has(control, ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                           : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy(Has(control, WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Has(control, WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
        edit->setTabChangesFocus(true);  // Tab walks the dialog, as in every dialog field
        if (!Has(control, WS_BORDER)) {
            edit->setFrameShape(QFrame::NoFrame);
        }
        return edit;
    }
    auto* edit = new QLineEdit(TextOf(control));
    edit->setFrame(Has(control, WS_BORDER));
    return edit;
}

QListWidget* MakeListBox(const ControlTemplate& control) {
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    list->setVerticalScrollBarPolicy(Has(control, WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Has(control, WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
    if (!Has(control, WS_BORDER)) {
        list->setFrameShape(QFrame::NoFrame);
    }
    return list;
}

QComboBox* MakeComboBox(const ControlTemplate& control) {
    auto* combo = new WideListComboBox;
    const bool editable = (control.style & CBS_TYPE_MASK) == CBS_DROPDOWN;
    combo->setEditable(editable);
    if (editable) {
        combo->setInsertPolicy(QComboBox::NoInsert);  // the program keeps the list itself
        combo->setCompleter(nullptr);
    }
    // A list that drops down below the field, as tall as the template allows, rather than a
    // menu laid over it.
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    combo->view()->setVerticalScrollBarPolicy(Has(control, WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    return combo;
}

QPushButton* MakePushButton(const ControlTemplate& control) {
    auto* button = new QPushButton(TextOf(control));
    // Enter is the owning window's business; no button takes it over on getting the focus.
    button->setAutoDefault(false);
    button->setDefault((control.style & 0x0F) == BS_DEFPUSHBUTTON);
    return button;
}

QFrame* MakeFrame(const QColor& colour) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, colour);
    frame->setPalette(palette);
    return frame;
}

QLabel* MakeIcon(const ControlTemplate& control) {
    auto* label = new QLabel;
    label->setPixmap(LoadIconPixmap(TextOf(control).toInt()));
    return label;
}

QWidget* MakeControl(const ControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::StaticText:
            return MakeLabel(control);
        case ControlKind::Edit:
            return MakeEdit(control);
        case ControlKind::ListBox:
            return MakeListBox(control);
        case ControlKind::ComboBox:
            return MakeComboBox(control);
        case ControlKind::PushButton:
            return MakePushButton(control);
        case ControlKind::CheckBox:
            return new QCheckBox(TextOf(control));
        case ControlKind::BlackFrame:
            return MakeFrame(Qt::black);
        case ControlKind::WhiteFrame:
            return MakeFrame(Qt::white);
        case ControlKind::Icon:
            return MakeIcon(control);
    }
    return new QWidget;
}

// The rectangle a control takes of the one its template gives it. A combo box's template
// height holds its dropped-down list, so the closed field is as tall as the style makes it and
// the rest is the list. A list box shows whole lines only, shrinking to the last line that fits,
// as list boxes do unless told otherwise. An icon takes the icon's own size.
QRect FittedRect(const ControlTemplate& control, QWidget* widget, QRect rect) {
    switch (control.kind) {
        case ControlKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(widget);
            const int closedHeight = combo->sizeHint().height();
            const int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
            combo->setMaxVisibleItems(std::max(1, (rect.height() - closedHeight) / itemHeight));
            rect.setHeight(closedHeight);
            return rect;
        }
        case ControlKind::ListBox: {
            auto* list = static_cast<QListWidget*>(widget);
            list->addItem(QStringLiteral("Xy"));  // a line to measure
            const int lineHeight = std::max(1, list->sizeHintForRow(0));
            list->clear();
            const int frame = 2 * list->frameWidth();
            const int lines = std::max(1, (rect.height() - frame) / lineHeight);
            rect.setHeight(frame + lines * lineHeight);
            return rect;
        }
        case ControlKind::Icon: {
            const QPixmap picture = static_cast<QLabel*>(widget)->pixmap();
            if (!picture.isNull()) {
                rect.setSize(picture.deviceIndependentSize().toSize());
            }
            return rect;
        }
        default:
            return rect;
    }
}

// Fields and lists can be clicked into even when Tab passes them by; the rest then takes no
// focus at all.
Qt::FocusPolicy FocusPolicyOf(const ControlTemplate& control) {
    if (Has(control, WS_TABSTOP)) {
        return Qt::StrongFocus;
    }
    switch (control.kind) {
        case ControlKind::Edit:
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
            return Qt::ClickFocus;
        default:
            return Qt::NoFocus;
    }
}

// Labels, buttons and check boxes are known by their own text, which Qt's accessibility
// follows as it changes (a button's without its mnemonic ampersand), so they get no fixed name.
// A field, a list or a picture has no text of its own and is known by what it is for.
void SetAccessibleTexts(const ControlTemplate& control, QWidget* widget) {
    if (control.accessibleDescription == nullptr) {
        return;
    }
    const QString description = QString::fromUtf8(control.accessibleDescription);
    widget->setAccessibleDescription(description);
    if (TextOf(control).isEmpty() || control.kind == ControlKind::Icon) {
        widget->setAccessibleName(description);
    }
}

}  // namespace

QFont DialogFont(const char* fontName, int pointSize) {
    const QString family = QString::fromUtf8(fontName);
    // Asking the font database spares loading a font engine just to learn the name is missing.
    if (QFontDatabase::hasFamily(family)) {
        return QFont(family, pointSize);
    }
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    fallback.setStyleHint(QFont::SansSerif);
    fallback.setPointSize(pointSize);
    return fallback;
}

BuiltDialog::BuiltDialog(const DialogTemplate& dialogTemplate, QWidget* form)
    : font_(DialogFont(dialogTemplate.fontName, dialogTemplate.pointSize)) {
    const QFontMetrics metrics(font_);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseUnitX_ = std::max(1, MulDiv(metrics.horizontalAdvance(alphabet), 1, 52));
    baseUnitY_ = std::max(1, metrics.height());

    form->setFont(font_);
    form->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    form->setFixedSize(toPixels(0, 0, dialogTemplate.width, dialogTemplate.height).size());

    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = MakeControl(control);
        widget->setParent(form);
        widget->setFont(font_);
        const QRect rect = toPixels(control.x, control.y, control.width, control.height);
        widget->setGeometry(FittedRect(control, widget, rect));
        widget->setFocusPolicy(FocusPolicyOf(control));
        SetAccessibleTexts(control, widget);
        if (Has(control, WS_TABSTOP)) {
            if (previousTabStop != nullptr) {
                QWidget::setTabOrder(previousTabStop, widget);
            } else {
                firstTabStop_ = widget;
            }
            previousTabStop = widget;
        }
        widget->setVisible(Has(control, WS_VISIBLE));
        ordered_.emplace_back(widget);
        if (control.id != -1) {
            controls_[control.id] = widget;
        }
    }
}

QWidget* BuiltDialog::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.data();
}

QRect BuiltDialog::toPixels(int x, int y, int width, int height) const {
    return QRect(MulDiv(x, baseUnitX_, 4), MulDiv(y, baseUnitY_, 8), MulDiv(width, baseUnitX_, 4),
                 MulDiv(height, baseUnitY_, 8));
}

}  // namespace lexidor
