/*
 * Drives SInput, the editor for one input field, with scripted keys and checks the returned text,
 * length and exit code, as well as what the screen showed. Editor bundles the fake screen,
 * display, timer and keyboard; its Run loads a script and calls SInput. The keyboard copies the
 * whole screen each time a key is awaited, so n keys read give n pictures, and the last one shows
 * the field just before the last key acts. Table tests go through CheckCase, while the screen
 * tests look into the pictures themselves. A script needs a key that ends the edit, or SInput
 * leaves by an exception when the keys run out.
 */
#include "screen/sinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "dos/traps.h"
#include "fake_host.h"
#include "screen/char_class.h"

namespace orb {
namespace {

using host::Key;
using host::VideoMemory;

// Where the tests place the field: row 5, column 11.
constexpr int kRow = 5;
// Counted from one, as Char and Attr take them. The cursor records count from zero, so this field
// starts at cursor row 4, column 10.
constexpr int kColumn = 11;
// The bit in a cursor's start line that hides the cursor; the lower bits still hold the scan line,
// as in kHidden | 6.
constexpr std::uint8_t kHidden = 0x20;

// Keeps the low five bits, so upper and lower case give the same key: 'S' is 0x53 and becomes
// 0x13.
host::Key Ctrl(char letter) {
  return {static_cast<std::uint8_t>(letter & 0x1F), 0};
}
// An extended key has character code 0 and is told apart by its scan code alone.
host::Key Ext(int scan) {
  return {0, static_cast<std::uint8_t>(scan)};
}
const host::Key kEnter{13, 0};
const host::Key kEsc{27, 0};
const host::Key kBackspace{8, 0};
// Keys that edit or move within the field; they don't end it.
const host::Key kHome = Ext(71), kLeft = Ext(75), kRight = Ext(77), kEnd = Ext(79), kIns = Ext(82),
                kDel = Ext(83), kCtrlLeft = Ext(115), kCtrlRight = Ext(116), kCtrlEnd = Ext(117);
// Keys that end the edit while extended_keys_end is set and are ignored otherwise.
const host::Key kUp = Ext(72), kDown = Ext(80), kPgUp = Ext(73), kPgDn = Ext(81),
                kCtrlPgUp = Ext(132), kCtrlPgDn = Ext(118), kF1 = Ext(59), kF10 = Ext(68),
                kCtrlHome = Ext(119), kShiftTab = Ext(15);

// A run of typed characters or one key.
struct Keys {
  // Both constructors allow implicit conversion, which lets a script mix literals and keys, as in
  // Script({kHome, "X", kEnter}). The cast keeps characters above 127 as codes 128 to 255 where
  // char is signed.
  Keys(const char* typed) {
    for (const char* c = typed; *c != 0; ++c) keys.push_back({static_cast<std::uint8_t>(*c), 0});
  }
  Keys(host::Key key) : keys{key} {}
  std::vector<host::Key> keys;
};

// Joins the parts in order: Script({"AB ", kEnter}) yields four keys, the typed blank included.
std::vector<host::Key> Script(std::initializer_list<Keys> parts) {
  std::vector<host::Key> script;
  for (const Keys& part : parts) script.insert(script.end(), part.keys.begin(), part.keys.end());
  return script;
}

std::string Pad(std::string text, int width, char with = ' ') {
  // A text longer than the width is cut, not kept.
  text.resize(static_cast<std::size_t>(width), with);
  return text;
}

// Hands out scripted keys as the host keyboard does (Ins flips the Insert toggle) and keeps
// what the screen showed at each wait.
class RecordingKeyboard final : public host::Keyboard {
 public:
  struct Wait {
    // A copy, so drawing that happens after the wait doesn't change the picture.
    host::VideoMemory screen;
    bool flushed = false;  // the display was brought up to date just before
  };

  // Holds references only, so the screen and the display must outlive the keyboard.
  RecordingKeyboard(host::VideoMemory& video, testing::FakeDisplay& display)
      : video_(video), display_(display) {}

  std::deque<host::Key> keys;
  std::uint8_t shift_flags = 0;
  std::vector<Wait> waits;

  std::optional<host::Key> WaitKey() override {
    // The picture is taken before looking for a key, so a wait that finds the script empty is
    // counted too. The display counts as flushed only if "flush" was its very last event.
    waits.push_back({video_, !display_.events.empty() && display_.events.back() == "flush"});
    // No value stands for the end of input.
    if (keys.empty()) return std::nullopt;
    const host::Key key = keys.front();
    keys.pop_front();
    // The toggle flips before the key is handed over, so the editor finds the new state when it
    // sees Ins. Ctrl-V is an ordinary control code and isn't touched here; the editor has to flip
    // the toggle itself.
    if (key.extended() && key.scan == kIns.scan) shift_flags ^= 0x80;
    return key;
  }
  std::optional<host::Key> PollKey() override {
    // Polling is recorded as a failure, yet a value is still returned so that the test can go on.
    ADD_FAILURE() << "the editor waits for its keys";
    return std::nullopt;
  }
  void AwaitInputUnread() override { ADD_FAILURE() << "the editor reads its keys"; }
  void FlushTypeAhead() override {}
  void PauseUnlessKey(int) override {}
  // A reference, so what the editor writes to the flags lands in shift_flags, where tests read it
  // afterwards.
  std::uint8_t& ShiftFlags() override { return shift_flags; }

 private:
  host::VideoMemory& video_;
  testing::FakeDisplay& display_;
};

screen::EditorOptions SetupOptions() {
  screen::EditorOptions options;
  // With these settings a full field beeps, a character refused for another reason is silent, and
  // extended keys end the edit.
  screen::SetEditorOptions(options, "", true, false, true, true);
  return options;
}

// The keyboard and the device are built from the members declared above them, so the order of the
// members matters.
struct Editor {
  host::VideoMemory video;
  testing::FakeDisplay display;
  testing::FakeTimer timer;
  RecordingKeyboard keyboard{video, display};
  screen::VideoDevice device{video, display, timer};
  screen::EditorOptions options = SetupOptions();

  Editor() {
    // SInput takes no position: it edits where the active page's cursor stands on entry, so the
    // cursor has to be on the field's first cell.
    video.cursors[0].row = kRow - 1;
    video.cursors[0].column = kColumn - 1;
  }

  // Replaces the script and the recorded waits but keeps the screen, the toggles and the options,
  // so a second Run goes on from the state the first one left. The default mask of -1 has all bits
  // set in its low byte and thus allows every character class.
  screen::SInputResult Run(const std::string& field, int length, const std::vector<host::Key>& keys,
                           int mask = -1) {
    keyboard.keys.assign(keys.begin(), keys.end());
    keyboard.waits.clear();
    return screen::SInput(device, keyboard, options, field, length, mask, 0, screen::EDIT_ATTR);
  }

  // Needs at least one recorded wait, since back() on an empty list is undefined.
  const host::VideoMemory::Cursor& LastCursor(std::size_t page = 0) const {
    return keyboard.waits.back().screen.cursors[page];
  }
  // The cursor's position in the field at the last wait.
  int LastX() const { return LastCursor().column + 2 - kColumn; }

  // Reads from the picture it is given, not from the live screen, so a test can look at any moment
  // of the edit. The place is fixed to kRow and kColumn.
  static std::string Cells(const host::VideoMemory& screen, int width, int page = 0) {
    std::string text;
    for (int i = 0; i < width; ++i) {
      text.push_back(static_cast<char>(screen.Char(kRow, kColumn + i, page)));
    }
    return text;
  }
  static bool AllInAttr(const host::VideoMemory& screen, int width, int attribute, int page = 0) {
    for (int i = 0; i < width; ++i) {
      if (screen.Attr(kRow, kColumn + i, page) != attribute) return false;
    }
    return true;
  }
};

// Rows are filled by position, so new members belong at the end. The defaults describe an edit
// ended by Enter without a beep, with all classes allowed; a row that needs another mask must also
// spell out the exit code and the beeps before it.
struct EditCase {
  const char* name;
  std::string field;  // the text handed in before padding to the width
  int width;
  // How many characters of the field count as text. The rest is dropped, and a length above the
  // width is cut down to it.
  int length;
  bool insert;
  std::vector<host::Key> keys;
  std::string text;  // the working text at the end, trailing typed blanks included
  // Counted from 1; width + 1 means just past the last cell.
  int x;             // the cursor in the field when the last key was awaited
  int exit_code = 13;
  int beeps = 0;
  int mask = -1;
  screen::EditorOptions options = SetupOptions();
};

// The setup form's settings with other beeps.
screen::EditorOptions Beeping(bool on_refusal, bool when_full) {
  screen::EditorOptions options = SetupOptions();
  // This beep is for a character of a class not allowed, or one typed past the end of a field that
  // still has room. A field with no room left falls under beep_when_full instead.
  options.beep_on_refusal = on_refusal;
  options.beep_when_full = when_full;
  return options;
}

void CheckCase(const EditCase& c) {
  SCOPED_TRACE(c.name);
  // A new Editor for each case, so neither bells nor toggles carry over.
  Editor e;
  e.options = c.options;
  e.keyboard.shift_flags = c.insert ? 0x80 : 0x00;
  const screen::SInputResult result = e.Run(Pad(c.field, c.width), c.length, c.keys, c.mask);
  EXPECT_EQ(result.exit_code, c.exit_code);
  // The returned text is filled with blanks to the full width, so only the length tells typed
  // blanks from filling: "AB " in 40 cells has length 3.
  EXPECT_EQ(result.text, Pad(c.text, c.width));
  EXPECT_EQ(result.length, static_cast<int>(c.text.size()));
  EXPECT_EQ(e.display.bells, c.beeps);
  // Keys left over would mean that the remaining checks look at the wrong moment.
  EXPECT_TRUE(e.keyboard.keys.empty()) << "the edit ended early";
  // LastX and LastCursor below rely on at least one wait.
  ASSERT_FALSE(e.keyboard.waits.empty());
  // With "ABC" and the cursor behind it, the zero-based column is 13, and 13 + 2 - 11 gives
  // position 4.
  EXPECT_EQ(e.LastX(), c.x);
  EXPECT_EQ(e.LastCursor().row, kRow - 1);
  // The cursor is hidden exactly when it stands past the last cell.
  EXPECT_EQ((e.LastCursor().start_line & kHidden) != 0, c.x == c.width + 1);
  // The last key finds the field drawn: the text, then the fill.
  EXPECT_EQ(Editor::Cells(e.keyboard.waits.back().screen, c.width),
            Pad(c.text, c.width, static_cast<char>(c.options.fill)));
}

// The cursor may move beyond the text but stops one place past the field: "AB" in 3 cells starts
// at 3, Right goes to 4, and a second Right stays there. Backspace beyond the text only moves left
// and deletes nothing. Ctrl-Q is a prefix that uses up the next key whatever it is, so Enter
// behind it doesn't end the edit, and in Ctrl-Q, Ctrl-Q, S the S is typed as a letter.
TEST(SInputEditing, EntryMovesAndDeletes) {
  // Its words start at 1 and 5. Word right goes from 1 to 5, but from 6, inside the last word,
  // only to its last letter at 7. From 8, behind the text, word left goes to 5 and then to 1.
  const std::string one_two = "ONE TWO";
  // Ctrl-T depends on the character under the cursor. In "ABC  DEF" at 4 it removes just the run
  // of blanks and leaves "ABCDEF"; at 2 it removes "BC" up to the blank and leaves "A  DEF". Word
  // left from past a full field doesn't see the last cell as a word start: in "AB C" it goes from
  // 5 to 1, not to the C at 4.
  const EditCase cases[] = {
      {"BlankFieldEnter", "", 40, 0, false, {kEnter}, "", 1},
      {"CursorAfterTheText", "C:\\FIDO\\", 40, 8, false, {kEnter}, "C:\\FIDO\\", 9},
      {"LengthDropsTheRest", "ABCDEF", 10, 3, false, {kEnter}, "ABC", 4},
      {"LengthBeyondTheWidth", "ABC", 3, 9, false, {kEnter}, "ABC", 4},
      {"Home", "ABC", 10, 3, false, Script({kHome, kEnter}), "ABC", 1},
      {"CtrlQS", "ABC", 10, 3, false, Script({Ctrl('Q'), "S", kEnter}), "ABC", 1},
      {"CtrlQCtrlS", "ABC", 10, 3, false, Script({Ctrl('Q'), Ctrl('S'), kEnter}), "ABC", 1},
      {"End", "ABC", 10, 3, false, Script({kHome, kEnd, kEnter}), "ABC", 4},
      {"CtrlQd", "ABC", 10, 3, false, Script({kHome, Ctrl('Q'), "d", kEnter}), "ABC", 4},
      {"LeftStopsAtOne", "AB", 5, 2, false, Script({kLeft, kLeft, kLeft, kEnter}), "AB", 1},
      {"CtrlSIsLeft", "AB", 5, 2, false, Script({Ctrl('S'), kEnter}), "AB", 2},
      {"RightPastTheText", "AB", 5, 2, false, Script({kRight, kRight, kEnter}), "AB", 5},
      {"RightStopsPastTheField", "AB", 3, 2, false, Script({kRight, kRight, kEnter}), "AB", 4},
      {"RightAtTheEndOfAFullField", "ABC", 3, 3, false, Script({kRight, kEnter}), "ABC", 4},
      {"CtrlDIsRight", "ABC", 5, 3, false, Script({kHome, Ctrl('D'), kEnter}), "ABC", 2},
      {"BackspaceAtOne", "ABC", 5, 3, false, Script({kHome, kBackspace, kEnter}), "ABC", 1},
      {"BackspaceAtTheEnd", "ABC", 5, 3, false, Script({kBackspace, kEnter}), "AB", 3},
      {"BackspaceInside", "ABC", 5, 3, false, Script({kLeft, kBackspace, kEnter}), "AC", 2},
      {"BackspacePastTheText", "AB", 5, 2, false, Script({kRight, kBackspace, kEnter}), "AB", 3},
      {"DelAtTheCursor", "ABC", 5, 3, false, Script({kHome, kDel, kEnter}), "BC", 1},
      {"DelAtTheEnd", "ABC", 5, 3, false, Script({kDel, kEnter}), "ABC", 4},
      {"CtrlGIsDel", "ABC", 5, 3, false, Script({kLeft, Ctrl('G'), kEnter}), "AB", 3},
      {"CtrlEndCuts", "ABCDEF", 10, 6, false, Script({kHome, kRight, kRight, kCtrlEnd, kEnter}),
       "AB", 3},
      {"CtrlEndAtTheEnd", "ABC", 10, 3, false, Script({kCtrlEnd, kEnter}), "ABC", 4},
      {"CtrlQYCuts", "ABCDEF", 10, 6, false, Script({kHome, kRight, Ctrl('Q'), "y", kEnter}), "A",
       2},
      {"CtrlQCtrlYCuts", "ABCDEF", 10, 6, false, Script({kHome, Ctrl('Q'), Ctrl('Y'), kEnter}), "",
       1},
      {"CtrlTDeletesBlanks", "ABC  DEF", 10, 8, false,
       Script({kHome, kRight, kRight, kRight, Ctrl('T'), kEnter}), "ABCDEF", 4},
      {"CtrlTDeletesUpToTheBlank", "ABC  DEF", 10, 8, false,
       Script({kHome, kRight, Ctrl('T'), kEnter}), "A  DEF", 2},
      {"CtrlTDeletesToTheEnd", "AB CD", 10, 5, false,
       Script({kHome, kRight, kRight, kRight, Ctrl('T'), kEnter}), "AB ", 4},
      {"CtrlTTrailingBlanks", "AB  ", 10, 4, false, Script({kLeft, kLeft, Ctrl('T'), kEnter}), "AB",
       3},
      {"CtrlTPastTheText", "AB", 10, 2, false, Script({Ctrl('T'), kEnter}), "AB", 3},
      {"CtrlFToTheNextWord", one_two, 10, 7, false, Script({kHome, Ctrl('F'), kEnter}), one_two, 5},
      {"CtrlFInsideTheLastWord", one_two, 10, 7, false,
       Script({kHome, kRight, kRight, kRight, kRight, kRight, Ctrl('F'), kEnter}), one_two, 7},
      {"CtrlFAfterTheText", one_two, 10, 7, false, Script({Ctrl('F'), kEnter}), one_two, 8},
      {"CtrlFOverSeveralBlanks", "A   B", 10, 5, false, Script({kHome, Ctrl('F'), kEnter}), "A   B",
       5},
      {"CtrlFOverTrailingBlanks", "AB  ", 10, 4, false, Script({kHome, Ctrl('F'), kEnter}), "AB  ",
       5},
      {"CtrlRightIsWordRight", one_two, 10, 7, false, Script({kHome, kCtrlRight, kEnter}), one_two,
       5},
      {"CtrlAToTheLastWord", one_two, 10, 7, false, Script({Ctrl('A'), kEnter}), one_two, 5},
      {"CtrlATwice", one_two, 10, 7, false, Script({Ctrl('A'), Ctrl('A'), kEnter}), one_two, 1},
      {"CtrlLeftIsWordLeft", one_two, 10, 7, false, Script({kCtrlLeft, kEnter}), one_two, 5},
      {"WordLeftAtOneOverALeadingBlank", " AB", 10, 3, false, Script({kHome, Ctrl('A'), kEnter}),
       " AB", 2},
      {"WordLeftFromPastTheField", "AB CD", 5, 5, false, Script({Ctrl('A'), kEnter}), "AB CD", 4},
      {"WordLeftFromPastTheFieldSkipsALastLetter", "AB C", 4, 4, false, Script({Ctrl('A'), kEnter}),
       "AB C", 1},
      {"WordLeftOnAnEmptyField", "", 5, 0, false, Script({Ctrl('A'), kEnter}), "", 1},
      {"CtrlQXDoesNothing", "ABC", 10, 3, false, Script({kHome, Ctrl('Q'), "X", kRight, kEnter}),
       "ABC", 2},
      {"CtrlQUsesUpEnter", "ABC", 10, 3, false, Script({Ctrl('Q'), kEnter, "Z", kEnter}), "ABCZ",
       5},
      {"CtrlQUsesUpAnExtendedKey", "ABC", 10, 3, false, Script({Ctrl('Q'), kUp, kEnter}), "ABC", 4},
      {"CtrlQUsesUpCtrlQ", "AB", 5, 2, false, Script({Ctrl('Q'), Ctrl('Q'), "S", kEnter}), "ABS",
       4},
      {"OtherControlKeysAreIgnored", "AB", 5, 2, false,
       Script({Ctrl('B'), Ctrl('E'), Ctrl('Z'), host::Key{9, 0}, host::Key{31, 0}, kEnter}), "AB",
       3},
      {"EscKeepsTheEdit", "AB", 5, 2, false, Script({"C", kEsc}), "ABC", 4, 27},
  };
  for (const EditCase& c : cases) CheckCase(c);
}

// Insert mode refuses any character once the text fills the field, wherever the cursor is.
// Overwrite mode still replaces characters then and refuses only past the last cell. Typing beyond
// the text fills the gap with blanks: "AB" with the cursor at 5 and X typed becomes "AB  X".
TEST(SInputTyping, InsertOverwriteAndRefusals) {
  // Leaves out the control class, so code 127 must be refused although letters and the other
  // classes listed here are allowed.
  const int no_control = screen::CLASS_LETTER | screen::CLASS_DIGIT | screen::CLASS_OTHER |
                         screen::CLASS_HIGH | screen::CLASS_BLANK;
  // Code 127 is typed like a character and deletes nothing. Only the mask's low byte counts, so
  // 0x100 | CLASS_DIGIT takes the 1 and refuses the A. In the row for high characters the literal
  // is split because a hex escape swallows following hex digits, and "a" is one.
  const EditCase cases[] = {
      {"OverwriteReplaces", "ABC", 10, 3, false, Script({kHome, "X", kEnter}), "XBC", 2},
      {"InsertInserts", "ABC", 10, 3, true, Script({kHome, "X", kEnter}), "XABC", 2},
      {"InsertInTheMiddle", "ABCD", 5, 4, true, Script({kHome, kRight, "X", kEnter}), "AXBCD", 3},
      {"TypedBlanksCount", "", 40, 0, false, Script({"AB ", kEnter}), "AB ", 4},
      {"TypingPastTheTextFillsTheGap", "AB", 10, 2, false, Script({kRight, kRight, "X", kEnter}),
       "AB  X", 6},
      {"InsertPastTheTextFillsTheGap", "AB", 10, 2, true, Script({kRight, "X", kEnter}), "AB X", 5},
      {"InsertFullRefusesWithABeep", "ABCDE", 5, 5, true, Script({kHome, "X", kEnter}), "ABCDE", 1,
       13, 1},
      {"InsertFullAtTheEnd", "ABCDE", 5, 5, true, Script({"X", kEnter}), "ABCDE", 6, 13, 1},
      {"InsertFullWithoutBeep", "ABCDE", 5, 5, true, Script({kHome, "X", kEnter}), "ABCDE", 1, 13,
       0, -1, Beeping(false, false)},
      {"OverwriteFullReplaces", "ABCDE", 5, 5, false, Script({kHome, "X", kEnter}), "XBCDE", 2},
      {"OverwriteFullPastTheFieldRefusesWithABeep", "ABCDE", 5, 5, false, Script({"X", kEnter}),
       "ABCDE", 6, 13, 1},
      {"TheLastCellFillsTheField", "ABCD", 5, 4, false, Script({"EF", kEnter}), "ABCDE", 6, 13, 1},
      {"PastTheFieldNotFullIsARefusal", "AB", 3, 2, false, Script({kRight, "X", kEnter}), "AB", 4},
      {"PastTheFieldBeepsOnRefusal", "AB", 3, 2, false, Script({kRight, "X", kEnter}), "AB", 4, 13,
       1, -1, Beeping(true, true)},
      {"ClassNotAllowed", "", 5, 0, false, Script({"1A2", kEnter}), "12", 3, 13, 0,
       screen::CLASS_DIGIT},
      {"ClassNotAllowedBeeps", "", 5, 0, false, Script({"1A2", kEnter}), "12", 3, 13, 1,
       screen::CLASS_DIGIT, Beeping(true, true)},
      {"BlankNotAllowed", "", 5, 0, false, Script({"A B", kEnter}), "AB", 3, 13, 0,
       screen::CLASS_LETTER},
      {"OnlyTheLowByteOfTheMask", "", 5, 0, false, Script({"A1", kEnter}), "1", 2, 13, 0,
       0x100 | screen::CLASS_DIGIT},
      {"HighCharacters", "", 5, 0, false,
       Script({"\x82\xe9"
               "a",
               kEnter}),
       "\x82\xe9", 3, 13, 0, screen::CLASS_HIGH},
      {"CodeDelTypedWithTheControlClass", "", 5, 0, false, Script({"\x7f", kEnter}), "\x7f", 2, 13,
       0, screen::CLASS_CONTROL | screen::CLASS_LETTER},
      {"CodeDelTypedWithAllClasses", "A", 5, 1, false, Script({"\x7f", kEnter}), "A\x7f", 3},
      {"CodeDelRefusedWithoutTheControlClass", "", 5, 0, false, Script({"\x7f", kEnter}), "", 1, 13,
       1, no_control, Beeping(true, true)},
      // A full field is refused as full before its class is looked at.
      {"FullBeforeTheClass", "AB", 2, 2, true, Script({"1", kEnter}), "AB", 3, 13, 0,
       screen::CLASS_LETTER, Beeping(true, false)},
      {"InsAfterEntryInserts", "ABC", 10, 3, false, Script({kHome, kIns, "X", kEnter}), "XABC", 2},
      {"InsTwiceOverwrites", "ABC", 10, 3, false, Script({kHome, kIns, kIns, "X", kEnter}), "XBC",
       2},
      {"InsFromInsertOverwrites", "ABC", 10, 3, true, Script({kHome, kIns, "X", kEnter}), "XBC", 2},
      {"CtrlVFlipsToInsert", "ABC", 10, 3, false, Script({kHome, Ctrl('V'), "X", kEnter}), "XABC",
       2},
      {"CtrlVFlipsToOverwrite", "ABC", 10, 3, true, Script({kHome, Ctrl('V'), "X", kEnter}), "XBC",
       2},
  };
  for (const EditCase& c : cases) CheckCase(c);
}

// An extended key ends with its scan code negated, so scan 72 gives -72. Control keys borrow the
// code of the key they stand for: Ctrl-C gives -81 like PgDn, Ctrl-R -73 like PgUp, and behind
// Ctrl-Q they give the codes of Ctrl-PgDn and Ctrl-PgUp. The table must stay below the key
// constants, which are filled in at program start in the order they are written.
const struct EndingKey {
  const char* name;
  std::vector<host::Key> keys;
  int exit_code;
} kEndingKeys[] = {
    {"Up", {kUp}, -72},
    {"Down", {kDown}, -80},
    {"PgUp", {kPgUp}, -73},
    {"PgDn", {kPgDn}, -81},
    {"CtrlPgUp", {kCtrlPgUp}, -132},
    {"CtrlPgDn", {kCtrlPgDn}, -118},
    {"F1", {kF1}, -59},
    {"F10", {kF10}, -68},
    {"CtrlHome", {kCtrlHome}, -119},
    {"ShiftTab", {kShiftTab}, -15},
    {"CtrlC", {Ctrl('C')}, -81},
    {"CtrlR", {Ctrl('R')}, -73},
    {"CtrlQC", Script({Ctrl('Q'), "C"}), -118},
    {"CtrlQc", Script({Ctrl('Q'), "c"}), -118},
    {"CtrlQCtrlC", Script({Ctrl('Q'), Ctrl('C')}), -118},
    {"CtrlQR", Script({Ctrl('Q'), "R"}), -132},
    {"CtrlQCtrlR", Script({Ctrl('Q'), Ctrl('R')}), -132},
};

TEST(SInputExitCodes, PageAndExtendedKeysEndWhenSet) {
  for (const EndingKey& c : kEndingKeys) {
    SCOPED_TRACE(c.name);
    Editor e;
    // Length 2 leaves three cells of filling, which must come back as blanks and not count in the
    // length.
    const screen::SInputResult result = e.Run("AB   ", 2, c.keys);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.text, "AB   ");
    EXPECT_EQ(result.length, 2);
  }
}

TEST(SInputExitCodes, PageAndExtendedKeysAreIgnoredWhenNotSet) {
  for (const EndingKey& c : kEndingKeys) {
    SCOPED_TRACE(c.name);
    Editor e;
    e.options.extended_keys_end = false;
    std::vector<host::Key> keys = c.keys;
    // Left takes the cursor from 3 to 2, which proves that the edit was still running and that the
    // ignored key had not moved it.
    keys.insert(keys.end(), {kLeft, kEnter});  // editing goes on
    const screen::SInputResult result = e.Run("AB   ", 2, keys);
    EXPECT_EQ(result.exit_code, 13);
    EXPECT_EQ(result.text, "AB   ");
    EXPECT_EQ(e.LastX(), 2);
  }
}

TEST(SInputScreen, ABlankFieldShowsTheFillInItsAttribute) {
  Editor e;
  const screen::SInputResult result = e.Run(std::string(40, ' '), 0, {kEnter});
  ASSERT_EQ(e.keyboard.waits.size(), 1u);
  const RecordingKeyboard::Wait& wait = e.keyboard.waits[0];
  // The display has to be current before the editor blocks for a key, or the user would look at an
  // old picture.
  EXPECT_TRUE(wait.flushed);
  EXPECT_EQ(Editor::Cells(wait.screen, 40), std::string(40, '_'));
  // 48 is the value of EDIT_ATTR, which Run passes in.
  EXPECT_TRUE(Editor::AllInAttr(wait.screen, 40, 48));
  EXPECT_EQ(wait.screen.cursors[0].row, kRow - 1);
  EXPECT_EQ(wait.screen.cursors[0].column, kColumn - 1);
  EXPECT_EQ(wait.screen.cursors[0].start_line & kHidden, 0);
  EXPECT_EQ(result.exit_code, 13);
  EXPECT_EQ(result.length, 0);
  EXPECT_EQ(result.text, std::string(40, ' '));
  // The fill is gone at the end.
  EXPECT_EQ(Editor::Cells(e.video, 40), std::string(40, ' '));
  // The exit rewrites the characters but leaves the field in its edit attribute.
  EXPECT_TRUE(Editor::AllInAttr(e.video, 40, 48));
}

TEST(SInputScreen, TheFieldIsRedrawnAfterEveryKeyWithTheFillSet) {
  Editor e;
  screen::SetEditorOptions(e.options, "*", true, false, true, true);
  e.Run("C:\\FIDO\\  ", 8, Script({kBackspace, "X", kHome, kEnter}));
  // Each entry is the field as it stood before the key of the same number: at entry, after
  // Backspace, after X and after Home. The two blanks beyond length 8 are shown as fill from the
  // start.
  const std::vector<std::string> shown = {"C:\\FIDO\\**", "C:\\FIDO***", "C:\\FIDOX**",
                                          "C:\\FIDOX**"};
  ASSERT_EQ(e.keyboard.waits.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(Editor::Cells(e.keyboard.waits[i].screen, 10), shown[i]) << "wait " << i;
    EXPECT_TRUE(e.keyboard.waits[i].flushed) << "wait " << i;
  }
  EXPECT_EQ(Editor::Cells(e.video, 10), "C:\\FIDOX  ");
}

// The text fills all three cells, so the edit starts at position 4 with the cursor hidden. Left
// shows it on the third cell and Right hides it again. A hidden cursor must still be moved to its
// cell.
TEST(SInputScreen, TheCursorIsHiddenPastTheFieldOnTheCellAfterIt) {
  Editor e;
  e.Run("ABC", 3, Script({kLeft, kRight, kEnter}));
  ASSERT_EQ(e.keyboard.waits.size(), 3u);
  const int hidden_at[] = {true, false, true};
  const int column_at[] = {kColumn + 3, kColumn + 2, kColumn + 3};
  for (std::size_t i = 0; i < 3; ++i) {
    const host::VideoMemory::Cursor& cursor = e.keyboard.waits[i].screen.cursors[0];
    EXPECT_EQ((cursor.start_line & kHidden) != 0, hidden_at[i]) << "wait " << i;
    EXPECT_EQ(cursor.column + 1, column_at[i]) << "wait " << i;
  }
}

// Insert mode shows the lowest four lines of the cell and overwrite the lowest two: a last line of
// 13 gives 10 to 13 or 12 to 13. In the final row the cursor at entry reaches below the cell
// height of 8, and its end line of 13 is used.
TEST(SInputScreen, TheCursorShapeShowsTheMode) {
  const struct {
    bool insert;
    std::uint8_t char_height;
    std::uint8_t end_line;  // of the cursor at entry
    int start, end;
  } cases[] = {
      {true, 8, 7, 4, 7},      {false, 8, 7, 6, 7},   {true, 14, 13, 10, 13},
      {false, 14, 13, 12, 13}, {true, 8, 13, 10, 13},  // the cell is as tall as the cursor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.insert << " " << int{c.char_height});
    Editor e;
    e.video.char_height = c.char_height;
    e.video.cursors[0].end_line = c.end_line;
    e.keyboard.shift_flags = c.insert ? 0x80 : 0;
    e.Run("AB  ", 2, {kEnter});
    EXPECT_EQ(e.LastCursor().start_line, c.start);
    EXPECT_EQ(e.LastCursor().end_line, c.end);
  }
}

TEST(SInputScreen, TheShapeFollowsInsAndCtrlV) {
  Editor e;
  // Insert is off and all other bits are on, so a change to any other bit would show. Ins makes it
  // 0xFF, the first Ctrl-V 0x7F and the second 0xFF again.
  e.keyboard.shift_flags = 0x7F;
  e.Run("AB  ", 2, Script({kIns, Ctrl('V'), Ctrl('V'), kEnter}));
  const int starts[] = {6, 4, 6, 4};
  ASSERT_EQ(e.keyboard.waits.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(e.keyboard.waits[i].screen.cursors[0].start_line, starts[i]) << "wait " << i;
  }
  // Ctrl-V flips the Insert toggle alone, and it stays flipped after the edit.
  EXPECT_EQ(int{e.keyboard.shift_flags}, 0xFF);
}

TEST(SInputScreen, TheNextEditStartsInTheModeLeftBehind) {
  Editor e;
  // Only the toggle is switched here; the mode lives in the keyboard's flags and not in the
  // editor, so the next edit starts out inserting.
  e.Run("ABC ", 3, Script({kIns, kEnter}));
  const screen::SInputResult result = e.Run("ABC ", 3, Script({kHome, "X", kEnter}));
  EXPECT_EQ(result.text, "XABC");
  EXPECT_EQ(e.keyboard.waits.front().screen.cursors[0].start_line, 4);
  EXPECT_EQ(int{e.keyboard.shift_flags}, 0x80);
}

TEST(SInputScreen, TheExitRestoresTheCursor) {
  // Row, column, start line and end line. A cursor that was hidden on entry must be hidden again
  // after the edit, with its old shape.
  const host::VideoMemory::Cursor entries[] = {
      {kRow - 1, kColumn - 1, 6, 7},
      {kRow - 1, kColumn - 1, kHidden | 6, 7},
      {kRow - 1, kColumn - 1, 0, 7},
      {kRow - 1, kColumn - 1, kHidden | 2, 5},
  };
  for (const host::VideoMemory::Cursor& entry : entries) {
    SCOPED_TRACE(::testing::Message() << int{entry.start_line} << "-" << int{entry.end_line});
    Editor e;
    e.video.cursors[0] = entry;
    // Insert mode and the typing below change shape and position during the edit, so the exit has
    // something to restore in the visible entries.
    e.keyboard.shift_flags = 0x80;
    e.Run("AB    ", 2, Script({"CD", kRight, kEnter}));
    const host::VideoMemory::Cursor& cursor = e.video.cursors[0];
    EXPECT_EQ(cursor.row, entry.row);
    EXPECT_EQ(cursor.column, entry.column);
    EXPECT_EQ(cursor.start_line, entry.start_line);
    EXPECT_EQ(cursor.end_line, entry.end_line);
    EXPECT_EQ(Editor::Cells(e.video, 6), "ABCD  ");
  }
}

// Every cell of every page and every other page's cursor as they were, while editing and after.
TEST(SInputScreen, NothingIsDrawnOutsideTheField) {
  Editor e;
  for (std::size_t i = 0; i < e.video.bytes().size(); ++i) {
    // As 7 is odd, 256 bytes in a row all differ, so a write that strays or is shifted by a few
    // cells shows up.
    e.video.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  // Every other page's cursor on a place of its own.
  int place = 0;
  // Page 0 is left out because it is the one being edited.
  for (host::VideoMemory::Cursor& cursor : std::span(e.video.cursors).subspan(1)) {
    ++place;
    cursor = {place, place, 1, 2};
  }
  const host::VideoMemory before = e.video;
  constexpr int kWidth = 6;
  const auto field_cell = [](std::size_t offset) {
    // A cell takes two bytes, character and attribute. Row 5, column 11 is cell 330, so the field
    // covers the offsets 660 to 671.
    const std::size_t start = 2 * static_cast<std::size_t>((kRow - 1) * 80 + kColumn - 1);
    return offset >= start && offset < start + 2 * kWidth;
  };
  const auto check = [&](const host::VideoMemory& screen, const char* when) {
    for (std::size_t i = 0; i < screen.bytes().size(); ++i) {
      if (!field_cell(i)) {
        // ASSERT leaves the lambda at the first wrong byte and so avoids a failure for each byte
        // that follows.
        ASSERT_EQ(screen.bytes()[i], before.bytes()[i]) << when << " at " << i;
      }
    }
    for (std::size_t page = 1; page < screen.cursors.size(); ++page) {
      EXPECT_EQ(screen.cursors[page].row, before.cursors[page].row) << when;
      EXPECT_EQ(screen.cursors[page].start_line, before.cursors[page].start_line) << when;
    }
  };
  // The mix covers the ways an edit could spill over: typing past the full field in both modes,
  // cutting the whole text, and then eight digits for six cells, of which two must be refused.
  e.Run("ABCDEF", 6,
        Script({kRight, "X", kIns, "Y", kHome, Ctrl('Q'), "Y", "12345678", kEnd, Ctrl('A'),
                kBackspace, kEnter}));
  for (const auto& wait : e.keyboard.waits) check(wait.screen, "editing");
  check(e.video, "after");
}

TEST(SInputScreen, DrawsOnTheActivePageAtItsCursor) {
  Editor e;
  e.video.active_page = 1;
  e.video.cursors[0] = {0, 0, 6, 7};
  // Zero-based, so the field lies at row 10, column 5 of page 1.
  e.video.cursors[1] = {9, 4, 6, 7};
  const host::VideoMemory before = e.video;
  e.Run("AB   ", 2, Script({"C", kEnter}));
  const host::VideoMemory::Cursor& editing = e.LastCursor(1);
  EXPECT_EQ(editing.row, 9);
  // After C is typed the cursor is at position 4, three columns right of the field's start.
  EXPECT_EQ(editing.column, 4 + 3);
  std::string page1;
  // Reads the cells directly, because Cells looks at kRow and kColumn, where this field isn't.
  for (int column = 5; column < 10; ++column) {
    page1.push_back(static_cast<char>(e.keyboard.waits.back().screen.Char(10, column, 1)));
  }
  EXPECT_EQ(page1, "ABC__");
  EXPECT_EQ(e.video.Attr(10, 5, 1), 48);
  // The first 4096 bytes are page 0, which must be untouched by an edit on page 1.
  EXPECT_TRUE(
      std::equal(e.video.bytes().begin(), e.video.bytes().begin() + 4096, before.bytes().begin()));
  EXPECT_EQ(e.video.cursors[0].row, 0);
  EXPECT_EQ(e.video.cursors[0].column, 0);
  EXPECT_EQ(e.video.cursors[1].row, 9);
  EXPECT_EQ(e.video.cursors[1].column, 4);
}

TEST(SInputScreen, RetraceWaitsFollowTheNoWaitSetting) {
  for (const bool no_wait : {true, false}) {
    SCOPED_TRACE(no_wait);
    Editor e;
    e.options.no_wait_video = no_wait;
    // The two text cells need no second write at the exit, which is why only the fill cells are
    // counted twice.
    e.Run("AB   ", 2, {kEnter});
    // Waiting: a retrace per cell, the five cells drawn once and the three fill cells blanked.
    EXPECT_EQ(e.timer.slept_microseconds, no_wait ? 0 : (5 + 3) * screen::RETRACE_MICROSECONDS);
  }
}

TEST(SInputKeys, TheEndOfInputEndsTheProgram) {
  Editor e;
  // With no key that ends the edit, the second wait finds the script empty and the editor throws
  // instead of returning a result.
  EXPECT_THROW(e.Run("AB   ", 2, Script({"C"})), dos::ProgramEnd);
  EXPECT_EQ(e.keyboard.waits.size(), 2u);
}

}  // namespace
}  // namespace orb
