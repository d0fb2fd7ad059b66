/*
 * Gives a QLineEdit a validator that measures each proposed text in the field's current font and
 * answers Invalid when it is too wide, which makes the field keep its old text. The validator
 * remembers the text last shown, and compares a proposal with it when the proposal does not fit.
 */
#include "resources/width_limit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace lexidor {
namespace {

// QLineEdit keeps this many pixels free on each side of its text, and one for the caret.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kCaretWidth = 1;

class WidthLimitValidator final : public QValidator {
  public:
    explicit WidthLimitValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {
        shownText_ = edit->text();
        // textChanged also fires for setText, so text set by the program becomes the new baseline.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { shownText_ = text; });
    }

    State validate(QString& input, int& /*position*/) const override {
        if (input == shownText_) {
            return Acceptable;  // what is shown is never refused, however it came there
        }
        const QFontMetrics metrics(edit_->font());
        const int width = metrics.horizontalAdvance(input);
        if (width <= VisibleTextWidth(edit_)) {
            return Acceptable;
        }
        // With 100 pixels visible and 150 shown, an edit down to 140 passes, while one to 150 or
        // 160 is refused.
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
    // setValidator takes no ownership; the validator is deleted with the edit, its parent.
    edit->setValidator(new WidthLimitValidator(edit));
}

}  // namespace lexidor
