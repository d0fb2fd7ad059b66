#pragma once

// websterd's metrics page as a scraper reads it, for the tests that check what it counts: the
// body of one GET, and the sample lines of one family. Neither knows what is counted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace websterd::test_support {

// The body of GET /metrics from 127.0.0.1:port; a test failure and "" unless it is a 200.
std::string ScrapeMetrics(uint16_t port);

// The lines of page that are samples of family ("name{labels} value" or "name value"), each
// without its line end, in the page's order.
std::vector<std::string> SamplesOf(std::string_view page, std::string_view family);

}  // namespace websterd::test_support
