#include "app/transcript_layout_release.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

// The one way to drop a block's layout without removing the block: the document itself does
// the same for every block when its layout is replaced.
#include <private/qtextdocument_p.h>

namespace lexidor {

TranscriptLayoutRelease::TranscriptLayoutRelease(QPlainTextEdit& pane)
    : QObject(&pane), document_(*pane.document()) {
    // Sent at the end of an edit, once the pane has laid out and measured the new end.
    connect(&document_, &QTextDocument::blockCountChanged, this,
            &TranscriptLayoutRelease::ReleaseFarBlocks);
    // The pane hears of its size through its viewport's events.
    pane.viewport()->installEventFilter(this);
}

bool TranscriptLayoutRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const auto& resize = static_cast<const QResizeEvent&>(*event);
        if (resize.oldSize().width() != resize.size().width()) {
            // Handling this event lays out every block anew; they are passed again once it is
            // done, from the event loop.
            passedBlocks_ = 0;
            QMetaObject::invokeMethod(
                this, [this] { ReleaseFarBlocks(document_.blockCount()); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TranscriptLayoutRelease::ReleaseFarBlocks(int blockCount) {
    // After a removal there may be fewer blocks than were passed.
    passedBlocks_ = std::min(passedBlocks_, blockCount);
    const int farBlocks = blockCount - kLaidOutBlocksKept;
    if (farBlocks <= passedBlocks_) {
        return;
    }
    QTextDocumentPrivate& blocks = *QTextDocumentPrivate::get(&document_);
    for (QTextBlock block = document_.findBlockByNumber(passedBlocks_);
         block.isValid() && passedBlocks_ < farBlocks; block = block.next(), ++passedBlocks_) {
        const QTextBlockData& data = *blocks.blockMap().fragment(block.fragmentIndex());
        // Text that an input method is composing lives only in the layout.
        if (data.layout != nullptr && data.layout->preeditAreaText().isEmpty()) {
            delete data.layout;
            data.layout = nullptr;
        }
    }
}

}  // namespace lexidor
