// Numbers in reports and log lines: decimal, with a blank (or the minus sign) in front and one
// blank behind.
#pragma once

#include <string>

namespace orb::dos {

std::string ReportNumber(long number);

}  // namespace orb::dos
