// Writes the Prometheus text exposition format (version 0.0.4): each metric family's HELP and
// TYPE lines, then its samples, labels quoted and escaped. It holds no values of its own; the
// caller reads them and hands them in, one family at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace websterd {

using MetricLabels = std::vector<std::pair<std::string_view, std::string_view>>;

class Exposition {
  public:
    enum class Type { kCounter, kGauge, kHistogram };

    // Begins a family; its samples follow. name is a valid metric name.
    void Family(std::string_view name, Type type, std::string_view help);
    void Sample(std::string_view name, const MetricLabels& labels, double value);
    void Sample(std::string_view name, const MetricLabels& labels, uint64_t value);
    // A histogram's samples: bounds ascending, counts per bucket alone (one more than bounds,
    // the last past every bound); written cumulative, with +Inf, _sum and _count.
    void Histogram(std::string_view name, const MetricLabels& labels,
                   const std::vector<double>& bounds, const std::vector<uint64_t>& counts,
                   double sum);

    const std::string& Text() const { return text_; }

  private:
    void SampleStart(std::string_view name, const MetricLabels& labels,
                     std::string_view extraLabel = {}, std::string_view extraValue = {});

    std::string text_;
};

}  // namespace websterd
