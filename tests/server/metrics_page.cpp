// ScrapeMetrics and SamplesOf.

#include "tests/server/metrics_page.h"

#include <gtest/gtest.h>

#include "tests/server/service_fixture.h"

namespace websterd::test_support {

// Gets a metrics page from a running server and picks one family's samples out of it. A reply
// other than 200 fails the test without stopping it and gives an empty page, in which SamplesOf
// finds nothing.
std::string ScrapeMetrics(uint16_t port) {
    TestClient client(port);
    EXPECT_TRUE(client.Send("GET /metrics HTTP/1.1\r\nHost: websterd\r\n\r\n"));
    std::string reply;
    EXPECT_TRUE(client.ReadUntilClosed(reply));
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
    const size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos || !reply.starts_with("HTTP/1.1 200 OK\r\n")
               ? std::string()
               : reply.substr(body + 4);
}

std::vector<std::string> SamplesOf(std::string_view page, std::string_view family) {
    std::vector<std::string> samples;
    while (!page.empty()) {
        const size_t end = page.find('\n');
        const std::string_view line = page.substr(0, end);
        // A last line without a line feed is taken whole, and the page becomes empty so that the
        // loop ends.
        page.remove_prefix(end == std::string_view::npos ? page.size() : end + 1);
        // The name must end here, at a brace or a blank: for family h, the line "h_sum 1.5" is
        // passed over.
        if (line.starts_with(family) && line.size() > family.size() &&
            (line[family.size()] == '{' || line[family.size()] == ' ')) {
            samples.emplace_back(line);
        }
    }
    return samples;
}

}  // namespace websterd::test_support
