// The battery-backed clock's answer in BCD, as every host makes it from its local time.
#pragma once

#include <optional>

#include "host/host.h"

namespace orb::host {

// Nothing when there is no reading to answer from, or a date of a year the battery clock does
// not hold (1900 to 2099).
std::optional<RtcDate> RtcDateOf(const std::optional<DateTime>& now);
std::optional<RtcTime> RtcTimeOf(const std::optional<DateTime>& now);

}  // namespace orb::host
