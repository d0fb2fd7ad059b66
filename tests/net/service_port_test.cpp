// Port 0 in a connection attempt: the port comes from the system's service list, as the list
// gives it. The system's own lookup and socket calls find a listed service whose port is free
// on loopback and listen there, so this file uses the system's socket header and not the
// sockets layer's.

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/net/net_fixture.h"

namespace lexidor::test_support {
namespace {

// A listening loopback socket on the port of a service from the system's list.
struct ServiceListener {
    std::string service;
    uint16_t port;
    int socket;
};

std::optional<ServiceListener> ListenOnSomeListedService() {
    std::optional<ServiceListener> found;
    ::setservent(1);
    for (const ::servent* entry; !found && (entry = ::getservent()) != nullptr;) {
        const uint16_t port = ntohs(static_cast<uint16_t>(entry->s_port));
        if (std::string(entry->s_proto) != "tcp" || port < 1024) {
            continue;
        }
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(s, reinterpret_cast<::sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(s, 1) == 0) {
            found = ServiceListener{entry->s_name, port, s};
        } else {
            ::close(s);
        }
    }
    ::endservent();
    return found;
}

TEST(ServicePort, PortZeroConnectsToTheListedPort) {
    Client client;
    const std::optional<ServiceListener> listener = ListenOnSomeListedService();
    if (!listener) {
        GTEST_SKIP() << "no listed service with a free port above 1023";
    }
    const wsock::SOCKET s =
        client.connection.ConnectToHost(kLoopback, 0, listener->service.c_str());
    EXPECT_GE(s, 0) << listener->service << " at " << listener->port << ": "
                    << client.host.transcript;
    EXPECT_EQ(client.host.transcript, "");
    client.sockets.layer.closesocket(s);
    ::close(listener->socket);
}

TEST(ServicePort, WithoutTheWebsterServiceTheAttemptFails) {
    if (::getservbyname("webster", "tcp") != nullptr) {
        GTEST_SKIP() << "the system's service list names webster";
    }
    Client client;
    EXPECT_EQ(client.connection.ConnectToHost(kLoopback, 0, "webster"), -1);
    EXPECT_EQ(client.host.transcript,
              "\r\nLexidor: getservbyname failed (11004)\r\nunknown error\r\n");
}

}  // namespace
}  // namespace lexidor::test_support
