#include "dos/report_number.h"

namespace orb::dos {

std::string ReportNumber(long number) {
  // The magnitude is taken unsigned, where the smallest number has one too.
  const unsigned long magnitude =
      number < 0 ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
  return (number < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

}  // namespace orb::dos
