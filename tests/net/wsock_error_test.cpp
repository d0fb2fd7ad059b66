// How the sockets layer turns system and resolver failures into Windows Sockets codes.

#include "net/wsock.h"
// The system's header after the layer's: it defines some of the layer's names as macros, and
// only its EAI_* codes are used below.
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

namespace wsock {
namespace {

struct Mapping {
    int from;
    int to;
};

TEST(WsaErrorFromErrno, SocketErrorsBecomeTheirCodes) {
    const Mapping mappings[] = {
        {EINTR, WSAEINTR},
        {EBADF, WSAENOTSOCK},
        {ENOTSOCK, WSAENOTSOCK},
        {EFAULT, WSAEFAULT},
        {EINVAL, WSAEINVAL},
        {EMFILE, WSAEMFILE},
        {ENFILE, WSAEMFILE},
        {EAGAIN, WSAEWOULDBLOCK},
        {EWOULDBLOCK, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEINPROGRESS},
        {EALREADY, WSAEALREADY},
        {EDESTADDRREQ, WSAEDESTADDRREQ},
        {EPROTOTYPE, WSAEPROTOTYPE},
        {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
        {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
        {EAFNOSUPPORT, WSAEAFNOSUPPORT},
        {EADDRINUSE, WSAEADDRINUSE},
        {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
        {ENETDOWN, WSAENETDOWN},
        {ENETUNREACH, WSAENETUNREACH},
        {ECONNABORTED, WSAECONNABORTED},
        {ECONNRESET, WSAECONNRESET},
        {EPIPE, WSAECONNRESET},
        {ENOBUFS, WSAENOBUFS},
        {ENOMEM, WSAENOBUFS},
        {EISCONN, WSAEISCONN},
        {ENOTCONN, WSAENOTCONN},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ECONNREFUSED, WSAECONNREFUSED},
        {EHOSTUNREACH, WSAEHOSTUNREACH},
    };
    for (const Mapping& mapping : mappings) {
        EXPECT_EQ(WsaErrorFromErrno(mapping.from), mapping.to) << "errno " << mapping.from;
    }
}

TEST(WsaErrorFromErrno, NumbersWithoutACodeStayBelowTheCodes) {
    for (int number : {0, ENOENT, EIO, ENOSPC}) {
        EXPECT_EQ(WsaErrorFromErrno(number), number);
        EXPECT_LT(WsaErrorFromErrno(number), WSABASEERR);
    }
}

TEST(WsaErrorFromResolver, LookupFailuresBecomeTheResolverCodes) {
    const Mapping mappings[] = {
        {EAI_NONAME, WSAHOST_NOT_FOUND}, {EAI_AGAIN, WSATRY_AGAIN},    {EAI_FAIL, WSANO_RECOVERY},
        {EAI_MEMORY, WSAENOBUFS},        {EAI_NODATA, WSANO_DATA},     {EAI_FAMILY, WSANO_DATA},
        {EAI_SERVICE, WSANO_DATA},       {EAI_ADDRFAMILY, WSANO_DATA},
    };
    for (const Mapping& mapping : mappings) {
        EXPECT_EQ(WsaErrorFromResolver(mapping.from, 0), mapping.to) << "EAI " << mapping.from;
    }
}

TEST(WsaErrorFromResolver, SystemFailureTakesTheErrnoCode) {
    EXPECT_EQ(WsaErrorFromResolver(EAI_SYSTEM, EMFILE), WSAEMFILE);
    EXPECT_EQ(WsaErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), WSAECONNREFUSED);
}

}  // namespace
}  // namespace wsock
