/*
 * Formats a number with a sign column in front and a space behind: 5 gives " 5 " and -5 gives "-5
 * ".
 */
#include "log/report_number.h"

namespace orb {

std::string ReportNumber(long number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  return (number < 0 ? "-" : " ") + digits + " ";
}

}  // namespace orb
