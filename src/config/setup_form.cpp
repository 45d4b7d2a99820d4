/*
 * Runs the full-screen form in which the five settings are edited and saved. Start fills the
 * fields from the existing file or leaves them blank, Draw paints the window, and Run then edits
 * one field at a time. Each edit is stored and put through the rule of its field before the exit
 * key counts, so neither moving on nor saving with Esc gets past a refused value. The rules change
 * fields_ in place, and Save writes that same array. Traps are armed in step with this:
 * configuration recovery for reading, directory creation while a path is made, none for saving.
 */
#include "config/setup_form.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "dos/dos_names.h"
#include "dos/probes.h"
#include "program/help_screens.h"
#include "program/recovery.h"
#include "screen/banner.h"
#include "screen/direct_video.h"
#include "screen/editor_options.h"
#include "screen/sinput.h"
#include "screen/text_helpers.h"
#include "screen/windman.h"

namespace orb::config {

namespace {

constexpr int kFieldColumn = 26;
constexpr int kStatusRow = 22;
constexpr int kStatusColumn = 6;
constexpr int kPauseMilliseconds = 1000;
// The shadow of the window ends on row 23; row 25 stays unused.
constexpr int kLastFormRow = 24;
// A failed save is reported from here: the fatal stop's leading line end, its report and its
// key prompt take rows 23 and 24, below the status line, and nothing scrolls.
constexpr int kFailedSaveRow = 22;

// The label is drawn once with the window; the prompt takes the status row while its field is
// being edited. The width is both the painted length and the length to which a loaded value is
// padded.
struct FieldLayout {
  int row;
  std::size_t width;
  std::string_view label;
  std::string_view prompt;
};

constexpr std::array<FieldLayout, 5> kFields{{
    {12, PATH_SETTING_WIDTH, " Path To Nodelist:", "Enter Full Path To Nodelist Files"},
    {14, PATH_SETTING_WIDTH,
     " Destination Path:", "Enter Destination Path For Compressed Nodelist Files"},
    {16, NODELIST_NAME_WIDTH, " Name Of Nodelist:", "Enter Name Of Nodelist Or NodeDiff"},
    {18, ARCHIVER_TYPE_WIDTH, "    Archiver Type: ", "Compression Type To Use (ZIP or ARC)"},
    {20, ARCHIVER_OPTIONS_WIDTH,
     " Archiver Options: ", "Archiver Options / Switches (May Leave Blank)"},
}};

// Words on lines of at most `width` characters; a longer word is cut.
std::vector<std::string> WrapToWidth(std::string_view text, int width) {
  // At least 1, since with a limit of 0 the loop that cuts long words would remove nothing and
  // never end.
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    // The 1 is the blank between the words. With a limit of 10, "ORB setup" has 9 characters and
    // "needs" would make it 15, so the line is closed first.
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    // A word this long has already forced out any line begun before it, so its pieces follow in
    // order. What remains fits the limit and starts a new line that later words may join.
    while (word.size() > limit) {
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

class Form {
 public:
  Form(host::Host& host, text::Console& console, dos::TrapDispatcher& traps, dos::DosFiles& files,
       std::string_view config_path)
      : host_(host),
        console_(console),
        traps_(traps),
        files_(files),
        config_path_(config_path),
        keyboard_(host.keyboard),
        device_{host.video, host.display, host.timer} {}

  dos::Outcome Run();

 private:
  // False when the configuration recovery has ended the form.
  bool Start();
  void Draw();
  // Applies the rule of the field just left; false sends the form back to edit it again.
  bool ApplyRule(std::size_t field);
  bool DirectoryRule(std::size_t field);
  bool ArchiverTypeRule();
  // Draw shows the loaded values with foreground 8; the rules write a value back with 0 once they
  // have put it in its final form.
  void WriteBack(std::size_t field, int foreground) {
    screen::PrintAt(console_, kFields[field].row, kFieldColumn, fields_[field], foreground, 3);
  }
  void StatusMessage(std::string_view text) {
    screen::PrintAt(console_, kStatusRow, kStatusColumn, text, 12, 1);
  }
  void Pause() {
    // Pending output goes out before the wait, so the message can be read during the pause.
    console_.Flush();
    keyboard_.PauseUnlessKey(kPauseMilliseconds);
  }
  dos::Outcome Save();

  host::Host& host_;
  text::Console& console_;
  dos::TrapDispatcher& traps_;
  dos::DosFiles& files_;
  std::string config_path_;
  host::Keyboard& keyboard_;
  screen::VideoDevice device_;
  screen::EditorOptions options_;
  // Shares its index with kFields and with the order of Config: 0 and 1 are the paths, 2 the
  // nodelist name, 3 the archiver type, 4 the options.
  std::array<std::string, 5> fields_;
};

bool Form::Start() {
  screen::SetEditorOptions(options_, "", true, false, true, true);
  // Blank fields of full width are what the form shows when there is no configuration file.
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = std::string(kFields[i].width, ' ');
  if (dos::FileExists(host_.files, config_path_)) {
    program::ArmConfigurationRecovery(traps_, console_, keyboard_, files_, config_path_);
    host::FileHandle config_file = host::kNoHandle;
    const Config read = ReadConfig(files_, config_path_, config_file);
    // The recovery has ended the run, so what was read must not reach the fields.
    if (traps_.ending()) return false;
    const std::array<const std::string*, 5> values{&read.nodelist_path, &read.destination_path,
                                                   &read.nodelist_name, &read.archiver_type,
                                                   &read.archiver_options};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      // A stored value wider than its field is cut here, and a later save writes the cut text: an
      // archiver type of "ARCX" becomes "ARC".
      fields_[i] = PadToWidth(*values[i], kFields[i].width);
    }
  }
  screen::FlushKeyboard(keyboard_);
  return true;
}

void Form::Draw() {
  console_.Color(5, 0);
  console_.Clear();
  screen::PrintAt(console_, 1, 1, screen::BANNER_LINE_1, 5, 0);
  screen::PrintAt(console_, 2, 1, screen::BANNER_LINE_2, 5, 0);
  screen::WindMan(device_, {5, 5, 21, 75, 1, 0, 1, 11, -3, 14, "ORB Config Setup", 0, false});
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    screen::PrintAt(console_, kFields[i].row, 6, kFields[i].label, 14, 1);
    screen::PrintAt(console_, kFields[i].row, kFieldColumn, std::string(kFields[i].width, ' '), 0,
                    3);
    WriteBack(i, 8);
  }
  screen::PrintAt(console_, 4, 58, "Press Esc To Save", 14, 1);
}

// Returns true when the path may stand: it is blank, its directory exists, or the user declined to
// create it. False keeps the form on this field.
bool Form::DirectoryRule(std::size_t field) {
  std::string& value = fields_[field];
  if (!NormalizeDirField(value)) {
    // Forty characters leave no room for the final "\": the value is refused.
    console_.Beep();
    screen::ClearStatusLine(console_);
    StatusMessage("Path Too Long! At Most 39 Characters Before The \\");
    Pause();
    return false;
  }
  WriteBack(field, 0);
  // A blank path needs no directory. Leaving here also guarantees that the text below is not empty
  // and ends in a backslash.
  if (IsAllBlank(value)) return true;

  const std::string_view path = WithoutTrailingBlanks(value);
  // The directory calls get the path without its final backslash: "C:\NL\" is looked up as
  // "C:\NL".
  const std::string directory(path.substr(0, path.size() - 1));
  if (dos::DirExists(host_.files, directory)) return true;
  console_.Beep();
  screen::ClearStatusLine(console_);
  StatusMessage(field == 0 ? "Invalid Nodelist Path! Create it? (Y/N)"
                           : "Invalid Destination Path! Create it? (Y/N)");
  if (!screen::AskYesNo(console_, keyboard_)) return true;

  // The handler must be in place and armed before MakeDirectory, because a failure is raised
  // during that call. It only reports; the trap stays armed until something else is armed, as Save
  // does.
  traps_.SetHandler(dos::Trap::DirectoryCreation, [this](const dos::Failure&) {
    console_.Beep();
    screen::ClearStatusLine(console_);
    StatusMessage("Could Not Create Destination Path!");
    Pause();
  });
  traps_.Arm(dos::Trap::DirectoryCreation);
  files_.MakeDirectory(directory);
  // False after success as well as failure: the field is edited again, and the next time it is
  // left DirExists decides whether the path passes.
  return false;
}

bool Form::ArchiverTypeRule() {
  std::string& value = fields_[3];
  if (!IsAllBlank(value)) {
    // Lower case is accepted and stored in capitals, so "zip" becomes "ZIP". A partly filled field
    // such as "AR " matches neither name and is refused.
    const std::string type = dos::UpperCase(value);
    if (type != "ZIP" && type != "ARC") {
      console_.Beep();
      StatusMessage("!Invalid Compression Type! - Use (ZIP or ARC)");
      Pause();
      // The refused text is wiped so that editing restarts on an empty field; leaving it blank is
      // then accepted.
      value = std::string(ARCHIVER_TYPE_WIDTH, ' ');
      return false;
    }
    value = type;
  }
  WriteBack(3, 0);
  return true;
}

bool Form::ApplyRule(std::size_t field) {
  switch (field) {
    case 0:
    case 1:
      return DirectoryRule(field);
    case 2:
      fields_[2] = dos::UpperCase(fields_[2]);
      WriteBack(2, 0);
      return true;
    case 3:
      return ArchiverTypeRule();
    // The options are free text and pass unchanged.
    default:
      return true;
  }
}

dos::Outcome Form::Save() {
  // A save that fails is reported as it is; no trap of the form may take it for something else.
  traps_.Arm(dos::Trap::None);
  console_.Color(7, 0);
  console_.Locate(kFailedSaveRow, 1);
  // The fields go out with their padding. ReadItem trims trailing blanks when the file is read
  // again, and Start pads the values anew.
  WriteConfig(files_, config_path_, {fields_[0], fields_[1], fields_[2], fields_[3], fields_[4]});
  screen::DissolveClear(device_, 10);
  screen::PrintAt(console_, 1, 1, screen::BANNER_LINE_1, 5, 0);
  screen::PrintAt(console_, 2, 1, screen::BANNER_LINE_2, 5, 0);
  program::WriteUsageList(console_);
  return dos::Outcome::SetupSaved;
}

dos::Outcome Form::Run() {
  // The form uses rows 1 to 24; a terminal that cannot show them all gets a message that fits
  // its width instead.
  const auto size = host_.streams.TerminalSize();
  // When no terminal size is known the form goes ahead. Exactly 80 x 24 is enough; 79 columns or
  // 23 rows are refused before any file is read.
  if (size && (size->first < host::VideoMemory::kColumns || size->second < kLastFormRow)) {
    console_.Color(7, 0);
    const std::string message = "ORB setup needs 80 x 24 or more; this terminal is " +
                                std::to_string(size->first) + " x " + std::to_string(size->second) +
                                ". Nothing was changed.";
    for (const std::string& line :
         WrapToWidth(message, std::min(size->first, host::VideoMemory::kColumns))) {
      console_.Print(line);
    }
    return dos::Outcome::NoAnswer;
  }
  // The outcome comes from the recovery that ended the run, and nothing has been drawn yet.
  if (!Start()) return traps_.TakeEnd();
  Draw();
  std::size_t field = 0;
  for (;;) {
    screen::ClearStatusLine(console_);
    screen::PrintAt(console_, kStatusRow, kStatusColumn, kFields[field].prompt, 14, 1);
    console_.Locate(kFields[field].row, kFieldColumn);
    const screen::SInputResult edit = screen::SInput(
        device_, keyboard_, options_, fields_[field],
        static_cast<int>(WithoutTrailingBlanks(fields_[field]).size()), -1, 0, screen::EDIT_ATTR);
    // Stored before the rule runs, because the rules read and rewrite fields_ rather than the
    // editor's result.
    fields_[field] = edit.text;
    // The exit key is dropped along with the refusal, so Esc on an invalid archiver type does not
    // save.
    if (!ApplyRule(field)) continue;
    switch (edit.exit_code) {
      case screen::field_exit::kEsc:
        return Save();
      case screen::field_exit::kUp:
        // Adding size - 1 steps back without going below zero in an unsigned type: from field 0,
        // (0 + 4) % 5 gives 4.
        field = (field + fields_.size() - 1) % fields_.size();
        break;
      case screen::field_exit::kDown:
      case screen::field_exit::kEnter:
        field = (field + 1) % fields_.size();
        break;
      default:
        break;
    }
  }
}

}  // namespace

// Brings a path field to capitals with a final backslash. False means there is no room for the
// backslash, and the field is left untouched.
bool NormalizeDirField(std::string& field) {
  if (IsAllBlank(field)) return true;
  const std::string_view text = WithoutTrailingBlanks(field);
  if (text.back() == '\\') {
    field = dos::UpperCase(field);
    return true;
  }
  // The limit counts text without padding: 39 characters plus the backslash fill the 40 exactly,
  // while 40 leave no place for it.
  if (text.size() >= PATH_SETTING_WIDTH) return false;
  // For example, "c:\nl" becomes "C:\NL\" followed by 34 blanks.
  field = PadToWidth(dos::UpperCase(text) + "\\", PATH_SETTING_WIDTH);
  return true;
}

dos::Outcome SetupForm(host::Host& host, text::Console& console, dos::TrapDispatcher& traps,
                       dos::DosFiles& files, std::string_view config_path) {
  return Form(host, console, traps, files, config_path).Run();
}

}  // namespace orb::config
