// The width limit of single-line fields, as a validator that measures the text it is offered.

#include "app/width_limit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <cstddef>

#include "resources/dialog_builder.h"
#include "resources/dialog_template.h"

namespace lexidor {
namespace {

// QLineEdit keeps this many pixels free on each side of its text, and one for the caret.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kCaretWidth = 1;

qsizetype FirstLineBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            return i;
        }
    }
    return -1;
}

// Removes from text what an insertion that ended at caret brought from its first line break
// on, and moves caret to the cut; returns whether it cut. The text before the insertion held
// no line break, so the first one is the insertion's.
bool CutInsertionAtLineBreak(QString& text, int& caret) {
    const qsizetype lineBreak = FirstLineBreak(text);
    if (lineBreak < 0) {
        return false;
    }
    // A caret at or before the break cannot be the end of the insertion that brought it; the
    // safe reading is then that everything from the break on came with it.
    const qsizetype insertionEnd =
        caret > lineBreak ? std::min<qsizetype>(caret, text.size()) : text.size();
    text.remove(lineBreak, insertionEnd - lineBreak);
    caret = static_cast<int>(lineBreak);
    return true;
}

// A validator sees every change of the field's text, the program's own included, and may
// change it before it is shown.
class WidthLimitValidator final : public QValidator {
  public:
    explicit WidthLimitValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {
        shownText_ = edit->text();
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { shownText_ = text; });
    }

    State validate(QString& input, int& position) const override {
        // A line break has to go whatever the width: a refused change would keep it.
        if (CutInsertionAtLineBreak(input, position)) {
            return Acceptable;
        }
        if (input == shownText_) {
            return Acceptable;  // what is shown is never refused, however it came there
        }
        const QFontMetrics metrics(edit_->font());
        const int width = metrics.horizontalAdvance(input);
        if (width <= VisibleTextWidth(edit_)) {
            return Acceptable;
        }
        return width < metrics.horizontalAdvance(shownText_) ? Acceptable : Invalid;
    }

  private:
    QLineEdit* edit_;
    QString shownText_;
};

}  // namespace

int VisibleTextWidth(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditHorizontalMargin -
           kCaretWidth;
}

void LimitTextToWidth(QLineEdit* edit) {
    edit->setValidator(new WidthLimitValidator(edit));
}

void LimitFieldsToWidth(const DialogTemplate& dialogTemplate, const BuiltDialog& built) {
    using namespace style;
    const auto has = [](const ControlTemplate& control, uint32_t bits) {
        return (control.style & bits) == bits;
    };
    // The builder keeps every control, in template order.
    for (std::size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
        const ControlTemplate& control = dialogTemplate.controls[i];
        QWidget* widget = built.controls()[i];
        if (control.kind == ControlKind::Edit && !has(control, ES_MULTILINE) &&
            !has(control, ES_AUTOHSCROLL)) {
            LimitTextToWidth(static_cast<QLineEdit*>(widget));
        } else if (control.kind == ControlKind::ComboBox &&
                   (control.style & CBS_TYPE_MASK) == CBS_DROPDOWN &&
                   !has(control, CBS_AUTOHSCROLL)) {
            LimitTextToWidth(static_cast<QComboBox*>(widget)->lineEdit());
        }
    }
}

}  // namespace lexidor
