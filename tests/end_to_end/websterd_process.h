#pragma once

// websterd run as a child process for one test: on a free loopback port, with the indexes the
// test names, stopped when the object goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace lexidor::testing {

class WebsterdProcess {
  public:
    // indexes: "NAME=PATH" arguments for --index. Fails the program when the server does not
    // announce its port within a few seconds.
    explicit WebsterdProcess(const QStringList& indexes);
    ~WebsterdProcess();
    WebsterdProcess(const WebsterdProcess&) = delete;
    WebsterdProcess& operator=(const WebsterdProcess&) = delete;

    uint16_t Port() const { return port_; }

  private:
    QProcess process_;
    uint16_t port_ = 0;
};

}  // namespace lexidor::testing
