// The Prometheus text format, byte for byte: families, labels and their escapes, histograms
// made cumulative, and the counters' sums as the loops leave them.

#include "server/metrics/exposition.h"

#include <gtest/gtest.h>

#include <chrono>

#include "server/metrics/loop_counter.h"

namespace websterd {
namespace {

// Builds metric pages and compares them as whole strings, so order, spacing and line ends count as
// much as values. Exposition writes its output in the order of the calls, while LatencyHistogram
// keeps a separate count per bucket, the form in which Histogram takes its counts.
TEST(ExpositionTest, FamiliesAndSamplesAreWrittenInTheTextFormat) {
    Exposition out;
    // Help text escapes the backslash and the line feed; label values escape the quote too.
    out.Family("a_total", Exposition::Type::kCounter, "Counts with a \\ and a\nline.");
    out.Sample("a_total", {}, uint64_t{7});
    // 2^64 - 1 would be rounded if a counter went through a double.
    out.Sample("a_total", {{"kind", "q\"uo\\te\nd"}, {"b", "2"}}, uint64_t{18446744073709551615u});
    out.Family("g", Exposition::Type::kGauge, "A gauge.");
    out.Sample("g", {}, 0.25);
    EXPECT_EQ(out.Text(),
              "# HELP a_total Counts with a \\\\ and a\\nline.\n"
              "# TYPE a_total counter\n"
              "a_total 7\n"
              "a_total{kind=\"q\\\"uo\\\\te\\nd\",b=\"2\"} 18446744073709551615\n"
              "# HELP g A gauge.\n"
              "# TYPE g gauge\n"
              "g 0.25\n");
}

TEST(ExpositionTest, HistogramBucketsAreCumulativeWithInfSumAndCount) {
    Exposition out;
    // There is one count more than there are bounds: 2, 0, 3 come out as 2, 2 and 5, and the +Inf
    // bucket equals the total count.
    out.Histogram("h", {{"p", "w"}}, {0.001, 0.5}, {2, 0, 3}, 1.5);
    EXPECT_EQ(out.Text(),
              "h_bucket{p=\"w\",le=\"0.001\"} 2\n"
              "h_bucket{p=\"w\",le=\"0.5\"} 2\n"
              "h_bucket{p=\"w\",le=\"+Inf\"} 5\n"
              "h_sum{p=\"w\"} 1.5\n"
              "h_count{p=\"w\"} 5\n");
}

TEST(LatencyHistogramTest, LatenciesLandInTheFirstBucketThatHoldsThem) {
    using std::chrono::microseconds;
    struct Case {
        microseconds latency;
        size_t bucket;
    };
    // Bounds are inclusive: 100 microseconds stays in bucket 4, 101 goes to 5.
    const Case cases[] = {
        {microseconds(0), 0},      {microseconds(5), 0},        {microseconds(6), 1},
        {microseconds(100), 4},    {microseconds(101), 5},      {microseconds(25000), 11},
        {microseconds(25001), 12}, {microseconds(9000000), 12},
    };
    LatencyHistogram histogram;
    std::array<uint64_t, LatencyHistogram::kBoundsSeconds.size() + 1> expected{};
    double sum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latency.count());
        histogram.Record(c.latency);
        ++expected[c.bucket];
        sum += std::chrono::duration<double>(c.latency).count();
        // Every bucket is compared after each latency, so a count that also lands in a second
        // bucket shows at once.
        for (size_t bucket = 0; bucket < expected.size(); ++bucket) {
            EXPECT_EQ(histogram.Bucket(bucket), expected[bucket]) << bucket;
        }
    }
    EXPECT_DOUBLE_EQ(histogram.SumSeconds(), sum);
}

}  // namespace
}  // namespace websterd
