#pragma once

// Keeps what the output pane holds for each line close to the line's text. Qt lays out every
// block of a plain text pane that comes near the view and keeps that layout, some 400 bytes a
// line, for as long as the block lives: a transcript of a million lines held more in layouts
// than in text. This frees the layout of each block once the block lies kLaidOutBlocksKept
// blocks above the end. Qt lays a block out again whenever it is painted, measured or hit, so
// the text, the caret, the selection and the view stay as they are; the line counts that the
// view scrolls by are kept apart from the layouts and are not touched.
//
// A change of the pane's width makes Qt give every block a layout again; the far blocks are then
// freed once more. Otherwise it does not come back to blocks it has passed: a block that the
// reader scrolls back to keeps its new layout, a screenful at a time.

#include <QObject>

class QEvent;
class QPlainTextEdit;
class QTextDocument;

namespace lexidor {

class TranscriptLayoutRelease : public QObject {
    Q_OBJECT

  public:
    // Far more lines than a screen shows, so that the blocks near the end, which every append
    // measures again to place the scroll bar, keep theirs.
    static constexpr int kLaidOutBlocksKept = 1000;

    // Becomes a child of the pane and works on its document for as long as the pane lives.
    explicit TranscriptLayoutRelease(QPlainTextEdit& pane);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ReleaseFarBlocks(int blockCount);

    QTextDocument& document_;
    // The blocks numbered below it have been passed.
    int passedBlocks_ = 0;
};

}  // namespace lexidor
