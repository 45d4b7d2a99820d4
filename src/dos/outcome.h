// How one start of the program ended, as its steps tell it. The exit status a scheduler sees is
// made from it in one place, the program's start (start/).
#pragma once

namespace orb::dos {

enum class Outcome {
  Archived,           // the nodelist was archived and handed on
  AlreadyCompressed,  // the archive holds the nodelist found
  HelpShown,          // the options list, a help page or the planned features
  SetupSaved,         // the form saved the settings
  NothingFound,       // no nodelist found, or a configured folder is missing
  NoArchive,          // the archiver made no archive
  UnreadableList,     // a nodelist is there but cannot be read
  HandoffBusy,        // a hand-off stayed in progress past the wait: nothing removed or replaced
  SettingsUnusable,   // the recovery was declined; an option, a file or a type is unusable
  NoAnswer,           // nobody can answer: no terminal for the form, too small a one, no more keys
  SetupWanted,        // the recovery deleted the settings file: the form makes it afresh
  Failure,            // an unrecoverable error or the fatal stop
};

}  // namespace orb::dos
