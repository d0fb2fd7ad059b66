#pragma once

// The yardstick of the lookup benchmark: the least a Qt client can do for one lookup. A word
// field, a transcript and one socket: Enter sends the two request lines the program sends for
// a Define, and every receive is appended to the transcript as it comes, the end-of-response
// mark dropped. No status line, word list, history or settings; no error handling beyond
// staying quiet.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QWidget>

namespace lexidor {

class BareLookupClient : public QWidget {
  public:
    explicit BareLookupClient(quint16 port) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&word_);
        layout->addWidget(&transcript_);
        resize(528, 360);
        connect(&word_, &QLineEdit::returnPressed, this, [this] {
            socket_.write("INDEX dictionary\r\nDEFINE " + word_.text().toLatin1() + "\r\n");
        });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] {
            QByteArray bytes = socket_.readAll();
            bytes.replace('\x80', "");
            bytes.replace("\r\n", "\n");
            transcript_.moveCursor(QTextCursor::End);
            transcript_.insertPlainText(QString::fromLatin1(bytes));
        });
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool WaitForConnected() { return socket_.waitForConnected(5000); }
    QLineEdit& word() { return word_; }
    QPlainTextEdit& transcript() { return transcript_; }

  private:
    QLineEdit word_;
    QPlainTextEdit transcript_;
    QTcpSocket socket_;
};

}  // namespace lexidor
