/*
 * Runs websterd as a child process and learns its port from the line it prints. The constructor
 * returns only once that line has been read; any failure on the way ends the test program through
 * qFatal(). The destructor stops the child.
 */
#include "tests/end_to_end/websterd_process.h"

namespace lexidor::testing {

WebsterdProcess::WebsterdProcess(const QStringList& indexes) {
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"), QStringLiteral("0")};
    for (const QString& index : indexes) {
        arguments << QStringLiteral("--index") << index;
    }
    // The server's log lines go with the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(WEBSTERD_PATH), arguments);
    if (!process_.waitForStarted(5000)) {
        qFatal("websterd did not start: %s", qPrintable(process_.errorString()));
    }
    // Its first line on stdout is "listening on ADDRESS:PORT", written once it accepts.
    while (!process_.canReadLine()) {
        // One read may bring only part of the line, so the wait repeats until a line break is in.
        if (!process_.waitForReadyRead(5000)) {
            qFatal("websterd did not say where it listens");
        }
    }
    const QString line = QString::fromLatin1(process_.readLine()).trimmed();
    bool isNumber = false;
    port_ = line.section(QLatin1Char(':'), -1).toUShort(&isNumber);
    if (!line.startsWith(QStringLiteral("listening on ")) || !isNumber || port_ == 0) {
        qFatal("websterd said \"%s\"", qPrintable(line));
    }
}

WebsterdProcess::~WebsterdProcess() {
    process_.terminate();
    // A child that ignores terminate() for five seconds is killed.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

}  // namespace lexidor::testing
