/*
 * Keeps a list of named timings, runs them in a rotating order and sums them up as medians.
 * Iteration adds one sample to every measure, which lets MedianRatio pair samples by index. The
 * maps at the end are shared by all callers in the program.
 */
#include "turns.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace orb::bench {

namespace {

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  // For an even count this is the upper middle; the lower one is the largest value left before it.
  // 4, 1, 3, 2 gives 3 and 2, so 2.5.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

}  // namespace

void Turns::Add(std::string name, std::function<double()> once) {
  measures_.push_back({std::move(name), std::move(once), {}});
}

void Turns::Iteration() {
  for (std::size_t i = 0; i < measures_.size(); ++i) {
    // With three measures, round 4 runs 1, 2, 0.
    Measure& measure = measures_[(rounds_ + i) % measures_.size()];
    measure.seconds.push_back(measure.once());
  }
  ++rounds_;
}

const Turns::Measure& Turns::Find(const std::string& name) const {
  for (const Measure& measure : measures_) {
    if (measure.name == name) return measure;
  }
  throw std::invalid_argument("no measure " + name);
}

std::vector<std::string> Turns::names() const {
  std::vector<std::string> names;
  for (const Measure& measure : measures_) names.push_back(measure.name);
  return names;
}

double Turns::Median(const std::string& name) const {
  return MedianOf(Find(name).seconds);
}

double Turns::MedianRatio(const std::string& measured, const std::string& against) const {
  const std::vector<double>& a = Find(measured).seconds;
  const std::vector<double>& b = Find(against).seconds;
  std::vector<double> ratios;
  // Equal indexes mean the same round only if both measures were added before the first Iteration.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) ratios.push_back(a[i] / b[i]);
  return MedianOf(std::move(ratios));
}

std::map<std::string, Turns>& Results() {
  static std::map<std::string, Turns> results;
  return results;
}

std::map<std::string, long>& Peaks() {
  static std::map<std::string, long> peaks;
  return peaks;
}

std::map<std::string, long>& Sizes() {
  static std::map<std::string, long> sizes;
  return sizes;
}

std::map<std::string, double>& Calls() {
  static std::map<std::string, double> calls;
  return calls;
}

}  // namespace orb::bench
