#include "run/nodelist_locator.h"

#include "dos/calendar.h"
#include "dos/dos_names.h"
#include "run/list_year.h"
#include "screen/colours.h"

namespace orb::run {

std::string DayText(std::int32_t day_number) {
  const std::string digits = "000" + std::to_string(day_number < 0 ? -day_number : day_number);
  return digits.substr(digits.size() - 3);
}

bool LocateNodelist(text::Console& console, host::Clock& clock, dos::TrapDispatcher& traps,
                    host::FileServices& files, const config::Config& config, RunState& run) {
  // The battery clock, not the system date that the log shows.
  const dos::ClockDate today = dos::ReadClockDate(clock, traps);
  run.day_number = dos::DayNumber(today.month, today.day, today.year);
  run.clock_year = today.year;

  for (bool first = true;; first = false) {
    run.day_text = DayText(run.day_number);
    run.nodelist_file_name = config.nodelist_name + "." + run.day_text;
    // An earlier year's list of this number is passed over as if it were not there.
    const ListFound found = FindList(files, config.nodelist_path + run.nodelist_file_name,
                                     run.day_number, run.clock_year);
    const bool exists = found == ListFound::ThisYears;
    // Every try after the first rewrites the line of the one before.
    if (!first) console.Locate(console.row() - 1, 1);
    console.PrintText("Looking For: ");
    console.Color(screen::colour::LIGHT_CYAN, 0);
    console.PrintText(run.nodelist_file_name);
    if (exists) {
      console.Color(screen::colour::LIGHT_GREEN, 0);
      // The blanks cover what is left of a "File Not Found!" on the same line.
      console.Print(first ? " \xFE File Found!" : " \xFE File Found!          ");
      console.Color(screen::colour::YELLOW, 0);
      return true;
    }
    // A name with "*" or "?" is no file's name: a search by it would find a file of another
    // name, which is not the list that could not be opened.
    if (found == ListFound::Missing && !dos::HasWildcards(run.nodelist_file_name) &&
        files.FindFirst(config.nodelist_path + run.nodelist_file_name, 0).ok()) {
      console.Color(screen::colour::LIGHT_GREEN, 0);
      console.Print(first ? " \xFE File Found!" : " \xFE File Found!          ");
      console.Beep();
      console.Color(screen::colour::WHITE, 0);
      console.Print("\xFE " + run.nodelist_file_name + std::string(UNREADABLE_NODELIST_MESSAGE));
      console.Color(screen::colour::YELLOW, 0);
      run.nodelist_unreadable = true;
      return false;
    }
    console.Color(screen::colour::LIGHT_RED, 0);
    console.Print(" \xFE File Not Found!");
    console.Color(screen::colour::YELLOW, 0);
    if (--run.day_number <= 0) {
      run.day_number = 0;
      return false;
    }
  }
}

}  // namespace orb::run
