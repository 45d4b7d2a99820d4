/*
 * Holds the fixed texts of the usage list, the option help and the list of planned features, and
 * writes them to the console. The usage list is placed by row from a table, while the other two
 * are printed line by line. Option help looks up its page by searching the command tail for each
 * page's option word. Texts are views of string literals, so the tables own no characters and
 * nothing needs freeing.
 */
#include "program/help_screens.h"

#include <array>
#include <string_view>
#include <vector>

#include "dos/option_scanner.h"
#include "screen/colours.h"
#include "screen/keys.h"
#include "screen/text_helpers.h"

namespace orb::program {

namespace {

// One line of the usage list with its own screen row and colour; entries need not be on
// neighbouring rows.
struct UsageRow {
  int row;
  int foreground;
  std::string_view text;
};

// The array size must follow the number of entries: a larger one would add empty entries at row 0,
// a smaller one does not compile. Rows 5, 7 and 16 have no entry and serve as gaps. The text for
// -WhatsToCome runs over rows 14 and 15, so moving one means moving the other.
constexpr std::array<UsageRow, 12> kUsage{{
    {4, screen::colour::LIGHT_BLUE, "=ORB= Command Line Options List"},
    {6, screen::colour::WHITE, "Usage: ORB [Options]"},
    {8, screen::colour::YELLOW, "-Setup                     -Config File Setup"},
    {9, screen::colour::YELLOW, "-Config:<FileName>         -Config File (Default ORB.CFG)"},
    {10, screen::colour::YELLOW, "-Nodelist:<NodelistName>   -Nodelist Name"},
    {11, screen::colour::YELLOW, "-ZapOld                    -Deletes Old Compressed NodeLists"},
    {12, screen::colour::YELLOW, "-ZapNL                     -Deletes Old Nodelist Files"},
    {13, screen::colour::YELLOW, "-Log                       -ORB Activity Log (ORB.LOG)"},
    {14, screen::colour::YELLOW, "-WhatsToCome               -List of New Features Planed &"},
    {15, screen::colour::YELLOW, "                            How To Contact The Author"},
    {17, screen::colour::YELLOW, "-Help [option] For More Info"},
    {18, screen::colour::LIGHT_BLUE, "Options May Be In Any Order On The Command Line"},
}};

// A help page: the option word to search for, the usage line shown in white, and the description
// shown in yellow below it.
struct HelpPage {
  std::string_view option;
  std::string_view usage;
  // A vector because pages differ in length; an empty string in it prints as a blank line.
  std::vector<std::string_view> description;
};

// Tried in this order; the first option word found in the command tail chooses the page.
const std::array<HelpPage, 5>& HelpPages() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Adding a page also means raising the array size, in the return type as well as here.
  static const std::array<HelpPage, 5> pages{{
      {"-ZAPNL",
       "Usage: ORB -ZAPNL",
       {"-ZAPNL : This Function Deletes all the older Nodelists in the Path To Nodelist",
        "         directory leaving only the current Nodelist"}},
      {"-ZAPOLD",
       "Usage: ORB -ZAPOLD",
       {"-ZAPOLD : This Function Deletes all the older Compressed Nodelists File in the",
        "          Destination Path leaving only the current Compressed Nodelist.", "",
        "          This Function Will Only Delet The Compressed Nodelist Specified in",
        "          ORB.CFG or By The -Nodelist:<NodelistName> Command And Only Looks For",
        "          The Specified Nodelist With The Compression Type Specified in The",
        "          ORB.CFG File"}},
      {"-NODELIST",
       "Usage: ORB -NODELIST:<NodelistName>",
       {"-Nodelist : This Option Lets You Specify The Name Of The Nodelist To Look For",
        "            And Overrides The One Specified in The Config File (ORB.CFG)"}},
      {"-CONFIG",
       "Usage: ORB -CONFIG:<FileName>",
       {"-Config : This Option Lets You Specify The Name Of The Config File To Use",
        "          The Default Config File Is ORB.CFG", "",
        " Example: ORB -Config:ORB2   -This Would Look For ORB2.CFG    ",
        "                             -Note! That You Can't Specify A Extension"}},
      {"-LOG",
       "Usage: ORB -LOG",
       {"", "-LOG : This Option Will Log All Activities Of ORB To ORB.LOG",
        "       Errors And Other Problems Also Show Up In The Log File"}},
  }};
  return pages;
}

}  // namespace

// Writes each row at column 1 on background 0. Nothing is cleared first, so text already on the
// gap rows is left to the caller.
void WriteUsageList(text::Console& console) {
  for (const UsageRow& line : kUsage)
    screen::PrintAt(console, line.row, 1, line.text, line.foreground, 0);
}

void ShowUsage(text::Console& console) {
  WriteUsageList(console);
}

void ShowOptionHelp(text::Console& console, std::string_view command_tail) {
  for (const HelpPage& page : HelpPages()) {
    // The order of the table decides, not the order of the words: for "-HELP -LOG -ZAPNL" the
    // -ZAPNL page is shown, because it is tried first.
    if (!dos::FindOption(page.option, command_tail)) continue;
    console.Print("");
    console.Color(screen::colour::WHITE, 0);
    console.Print(page.usage);
    console.Print("");
    console.Color(screen::colour::YELLOW, 0);
    for (const std::string_view line : page.description) console.Print(line);
    // One page at most is shown; the return also keeps the error message below from following it.
    return;
  }
  // Reached when no page's option is in the tail, which includes -Help on its own and options that
  // have no page, such as -Setup.
  console.Print("");
  console.Beep();
  console.Color(screen::colour::YELLOW, 0);
  console.Print("Invalid Help Option Specified!");
}

// Prints the list and then waits for input. The colour is left at yellow, as it is after
// ShowOptionHelp, so a caller that prints more must set its own.
void ShowPlannedFeatures(text::Console& console, host::Keyboard& keyboard) {
  console.Color(screen::colour::LIGHT_BLUE, 0);
  console.Print("");
  console.Print("The Following Are Functions Currently Planed For ORB");
  console.Color(screen::colour::YELLOW, 0);
  // The leading empty string separates the heading from the list.
  for (const std::string_view line : {
           "",
           "#1 - Compression types other then Zip & Arc",
           "#2 - Ability to Specify Executable Name of Archivers",
           "#3 - Ability to have setup search for avalible Archivers",
           "#4 - Ability to have setup save Multi Config Files",
           "#5 - Ability to have setup list avalible Config Files",
           "#6 - Ability to specify path for ORB.LOG",
           "#7 - Errorlevel checking for archivers",
           "#8 - Errorlevels for ORB",
       }) {
    console.Print(line);
  }
  // The key is left unread, for whatever runs next.
  console.Flush();
  // Comes after Flush so that the list is already out while the program waits here.
  keyboard.AwaitInputUnread();
}

}  // namespace orb::program
