// How the sockets layer turns system and resolver failures into Windows Sockets codes. The
// expected codes are written as numbers, worked out from the rule Windows Sockets numbers its
// socket errors by: 10000 plus the error's number in BSD's errno list (EINTR is 4 there, so
// WSAEINTR is 10004), whatever number this system gives the same error. The resolver's codes
// are 11001 (host not found) to 11004 (no data).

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
        {EINTR, 10004},            // BSD 4
        {EBADF, 10038},            // as ENOTSOCK: BSD 38
        {ENOTSOCK, 10038},         // BSD 38
        {EACCES, 10013},           // BSD 13
        {EPERM, 10013},            // as EACCES: BSD 13
        {EFAULT, 10014},           // BSD 14
        {EINVAL, 10022},           // BSD 22
        {EMFILE, 10024},           // BSD 24
        {ENFILE, 10024},           // the system's table is full, as EMFILE: BSD 24
        {EAGAIN, 10035},           // BSD 35
        {EWOULDBLOCK, 10035},      // BSD 35
        {EINPROGRESS, 10036},      // BSD 36
        {EALREADY, 10037},         // BSD 37
        {EDESTADDRREQ, 10039},     // BSD 39
        {EMSGSIZE, 10040},         // BSD 40
        {EPROTOTYPE, 10041},       // BSD 41
        {ENOPROTOOPT, 10042},      // BSD 42
        {EPROTONOSUPPORT, 10043},  // BSD 43
        {ESOCKTNOSUPPORT, 10044},  // BSD 44
        {EOPNOTSUPP, 10045},       // BSD 45
        {EPFNOSUPPORT, 10046},     // BSD 46
        {EAFNOSUPPORT, 10047},     // BSD 47
        {EADDRINUSE, 10048},       // BSD 48
        {EADDRNOTAVAIL, 10049},    // BSD 49
        {ENETDOWN, 10050},         // BSD 50
        {ENETUNREACH, 10051},      // BSD 51
        {ENETRESET, 10052},        // BSD 52
        {ECONNABORTED, 10053},     // BSD 53
        {ECONNRESET, 10054},       // BSD 54
        {EPIPE, 10054},            // a send after the peer's reset, as ECONNRESET: BSD 54
        {ENOBUFS, 10055},          // BSD 55
        {ENOMEM, 10055},           // as ENOBUFS: BSD 55
        {EISCONN, 10056},          // BSD 56
        {ENOTCONN, 10057},         // BSD 57
        {ESHUTDOWN, 10058},        // BSD 58
        {ETOOMANYREFS, 10059},     // BSD 59
        {ETIMEDOUT, 10060},        // BSD 60
        {ECONNREFUSED, 10061},     // BSD 61
        {ELOOP, 10062},            // BSD 62
        {ENAMETOOLONG, 10063},     // BSD 63
        {EHOSTDOWN, 10064},        // BSD 64
        {EHOSTUNREACH, 10065},     // BSD 65
    };
    for (const Mapping& mapping : mappings) {
        EXPECT_EQ(WsaErrorFromErrno(mapping.from), mapping.to) << "errno " << mapping.from;
    }
}

TEST(WsaErrorFromErrno, NumbersWithoutACodeStayBelowTheCodes) {
    for (int number : {0, ENOENT, EIO, ENOSPC}) {
        EXPECT_EQ(WsaErrorFromErrno(number), number);
        EXPECT_LT(WsaErrorFromErrno(number), 10000);
    }
}

TEST(WsaErrorFromResolver, LookupFailuresBecomeTheResolverCodes) {
    const Mapping mappings[] = {
        {EAI_NONAME, 11001}, {EAI_AGAIN, 11002},  {EAI_FAIL, 11003},    {EAI_MEMORY, 10055},
        {EAI_NODATA, 11004}, {EAI_FAMILY, 11004}, {EAI_SERVICE, 11004}, {EAI_ADDRFAMILY, 11004},
    };
    for (const Mapping& mapping : mappings) {
        EXPECT_EQ(WsaErrorFromResolver(mapping.from, 0), mapping.to) << "EAI " << mapping.from;
    }
}

TEST(WsaErrorFromResolver, SystemFailureTakesTheErrnoCode) {
    EXPECT_EQ(WsaErrorFromResolver(EAI_SYSTEM, EMFILE), 10024);
    EXPECT_EQ(WsaErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), 10061);
}

}  // namespace
}  // namespace wsock
