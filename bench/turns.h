// Measurements that take turns within every iteration of a benchmark, so that a slow spell of a
// shared machine (a disk flush, another build) falls on all of them alike. A ratio is the median
// of the ratios within each iteration.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orb::bench {

class Turns {
 public:
  // `once` runs the thing once and returns the seconds it took, its own set-up left out.
  void Add(std::string name, std::function<double()> once);
  // Runs each once, starting one further along at every call.
  void Iteration();
  double Median(const std::string& name) const;
  double MedianRatio(const std::string& measured, const std::string& against) const;
  std::size_t rounds() const { return rounds_; }
  std::vector<std::string> names() const;

 private:
  struct Measure {
    std::string name;
    std::function<double()> once;
    std::vector<double> seconds;
  };
  const Measure& Find(const std::string& name) const;
  std::vector<Measure> measures_;
  std::size_t rounds_ = 0;
};

// What the last run of each benchmark measured, by benchmark name, for the summary.
std::map<std::string, Turns>& Results();
// The largest peak memory seen per child program, in bytes.
std::map<std::string, long>& Peaks();
// The size in bytes of what a command made (an archive, the file it was made of), by benchmark
// and name.
std::map<std::string, long>& Sizes();
// System calls counted by tracing, by what was counted.
std::map<std::string, double>& Calls();

// Seconds since `start` on the steady clock.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace orb::bench
