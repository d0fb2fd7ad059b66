// Upstream addresses as an admin writes them, read or refused with a reason.
#include "server/upstream/upstream_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace websterd {
namespace {

// A row either expects hosts and a database, with error left empty, or expects a refusal and its
// exact reason.
struct AddressCase {
    const char* name;
    const char* text;
    std::vector<UpstreamHost> hosts;  // empty: refused
    std::string database;
    std::string error;
};

class UpstreamAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(UpstreamAddressTest, ReadsOrRefuses) {
    const AddressCase& testCase = GetParam();
    std::string error;
    const auto address = ParseUpstreamAddress(testCase.text, error);
    // An empty host list marks a refusal. There is then no address to look into, so the case ends
    // after the reason is compared.
    if (testCase.hosts.empty()) {
        EXPECT_FALSE(address);
        EXPECT_EQ(error, testCase.error);
        return;
    }
    // Stops the case here on a refusal, as the lines below dereference the address; the reason
    // given is printed with the failure.
    ASSERT_TRUE(address) << error;
    EXPECT_EQ(address->hosts, testCase.hosts);
    EXPECT_EQ(address->database, testCase.database);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpstreamAddressTest,
    ::testing::Values(
        AddressCase{"OneHost", "dict://dict.org/wn", {{"dict.org", 2628}}, "wn", ""},
        AddressCase{"Port", "dict://localhost:2629/gcide", {{"localhost", 2629}}, "gcide", ""},
        AddressCase{"SeveralHosts",
                    "dict://a.example,b.example:2629,10.0.0.1/fd-fra-eng",
                    {{"a.example", 2628}, {"b.example", 2629}, {"10.0.0.1", 2628}},
                    "fd-fra-eng",
                    ""},
        AddressCase{
            "Ipv6", "dict://[::1]:2700,[fe80::1]/wn", {{"::1", 2700}, {"fe80::1", 2628}}, "wn", ""},
        AddressCase{"HighestPort", "dict://h:65535/wn", {{"h", 65535}}, "wn", ""},
        AddressCase{"NotDict", "/usr/share/dictd/wn", {}, "", "not a dict:// address"},
        AddressCase{"NoDatabase", "dict://dict.org", {}, "", "no /DATABASE after the hosts"},
        AddressCase{"EmptyDatabase", "dict://dict.org/", {}, "", "no database named after the /"},
        AddressCase{"DatabaseWithSlash",
                    "dict://h/a/b",
                    {},
                    "",
                    "a database name with a blank, quote, slash or control character"},
        AddressCase{"DatabaseWithBlank",
                    "dict://h/a b",
                    {},
                    "",
                    "a database name with a blank, quote, slash or control character"},
        AddressCase{"EmptyHost", "dict:///wn", {}, "", "a host left empty"},
        AddressCase{"EmptyHostInList", "dict://a,,b/wn", {}, "", "a host left empty"},
        AddressCase{
            "PortZero", "dict://h:0/wn", {}, "", "a port that is not a number from 1 to 65535"},
        AddressCase{"PortTooHigh",
                    "dict://h:65536/wn",
                    {},
                    "",
                    "a port that is not a number from 1 to 65535"},
        AddressCase{
            "PortEmpty", "dict://h:/wn", {}, "", "a port that is not a number from 1 to 65535"},
        AddressCase{"PortNotANumber",
                    "dict://h:26x/wn",
                    {},
                    "",
                    "a port that is not a number from 1 to 65535"},
        AddressCase{
            "HostWithAt", "dict://user@h/wn", {}, "", "a host name with a character that none has"},
        AddressCase{"Ipv6Unclosed",
                    "dict://[::1/wn",
                    {},
                    "",
                    "an IPv6 address without its closing bracket"},
        AddressCase{"Ipv6Junk",
                    "dict://[::1]x/wn",
                    {},
                    "",
                    "something after an IPv6 address that is not a port"}),
    [](const auto& info) { return std::string(info.param.name); });

// HostText puts back the brackets that parsing took off. Without them ::1 and port 2700 would run
// together as ::1:2700, where the port can't be told from the address.
TEST(UpstreamAddress, HostTextBracketsIpv6) {
    EXPECT_EQ(HostText({"dict.org", 2628}), "dict.org:2628");
    EXPECT_EQ(HostText({"::1", 2700}), "[::1]:2700");
}

}  // namespace
}  // namespace websterd
