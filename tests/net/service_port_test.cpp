// Port 0 in a connection attempt: the port comes from the system's service list, as the list
// gives it, or is the port assigned to the webster protocol when the list has no such service.
// The system's own lookup and socket calls find a listed service whose port is free on loopback
// and listen there, so this file uses the system's socket header and not the sockets layer's.

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "net/server_connect.h"
#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_resolver.h"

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

struct AttemptPortCase {
    const char* name;
    uint16_t port;  // as the settings give it
    std::map<std::string, uint16_t> services;
    uint16_t expected;  // host byte order
};

void PrintTo(const AttemptPortCase& row, std::ostream* out) {
    *out << row.name;
}

const AttemptPortCase kAttemptPortCases[] = {
    {"port_given_is_taken", 2628, {{"webster", 2627}}, 2628},
    {"port_0_takes_the_listed_service", 0, {{"webster", 2627}}, 2627},
    {"port_0_without_the_service_takes_765", 0, {}, 765},
    {"port_0_with_other_services_only_takes_765", 0, {{"dict", 2628}}, 765},
};

class AttemptPortTest : public ::testing::TestWithParam<AttemptPortCase> {};

TEST_P(AttemptPortTest, GivesThePortInNetworkByteOrder) {
    const AttemptPortCase& row = GetParam();
    SocketsStarted sockets(wsock::SocketsLayer::kWaitLimit, WithServices(row.services));
    const std::optional<uint16_t> port = AttemptPort(sockets.layer, row.port, "webster");
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(*port, htons(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Ports, AttemptPortTest, ::testing::ValuesIn(kAttemptPortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A service lookup that fails for another reason than a missing entry stays a failure.
TEST(ServicePort, ALookupThatCannotBeMadeIsNoPort) {
    wsock::PollWatcher watcher;
    wsock::SocketsLayer notStarted(&watcher);
    EXPECT_EQ(AttemptPort(notStarted, 0, "webster"), std::nullopt);
}

// The system's own list, which on Debian has no webster line: the attempt goes on to a connect
// at 765 (whatever answers there, if anything), never stopping at the service lookup.
TEST(ServicePort, WithoutTheWebsterServiceTheAttemptConnectsToTheAssignedPort) {
    if (::getservbyname("webster", "tcp") != nullptr) {
        GTEST_SKIP() << "the system's service list names webster";
    }
    Client client;
    const wsock::SOCKET s = client.connection.ConnectToHost(kLoopback, 0, "webster");
    if (s >= 0) {
        client.sockets.layer.closesocket(s);
        EXPECT_EQ(client.host.transcript, "");
    } else {
        EXPECT_EQ(client.host.transcript, RefusedConnectReport());
    }
}

}  // namespace
}  // namespace lexidor::test_support
