// What one nodelist run learns on its way, from the search to the end.
#pragma once

#include <cstdint>
#include <string>

namespace orb::run {

struct RunState {
  bool zap_old_requested = false;  // -ZapOld
  bool zap_nl_requested = false;   // -ZapNL
  std::int32_t day_number = 0;     // 0 at the end: no nodelist found, or no search made
  std::int16_t clock_year = 0;     // the year the search counted its days in; 0: none
                                   // (every list is taken as this year's)
  std::string day_text;            // three digits
  std::string nodelist_file_name;
  bool already_compressed = false;
  bool nodelist_unreadable = false;  // found, but it could not be opened: nothing is done
};

}  // namespace orb::run
