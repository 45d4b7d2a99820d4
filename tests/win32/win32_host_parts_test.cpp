// The Windows host's pure parts: the command tail, console keys as DOS keys, the child's command
// line, Windows error codes as DOS failure numbers, and names between UTF-16 and code page 437.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "hosts/win32/console_keys.h"
#include "hosts/win32/win32_command_runner.h"
#include "hosts/win32/win32_error_map.h"
#include "hosts/win32/win32_process.h"
#include "hosts/win32/win32_text.h"

namespace orb {
namespace {

// The tail is every character after the program name, as DOS passed it: its blanks, quotes and
// tabs stay; Windows' own rules for splitting arguments play no part.
TEST(Win32CommandTail, IsWhatFollowsTheProgramNameAsItIs) {
  // An unquoted program name ends at the first blank or tab, a quoted one at its closing quote, so
  // -Log may follow the quote directly. Without a closing quote the whole line is the name and the
  // tail is empty. The character that ends an unquoted name belongs to the tail, as in " ?".
  const struct {
    const wchar_t* command_line;
    const wchar_t* tail;
  } cases[] = {
      {L"orb", L""},
      {L"orb.exe -Log -ZapNL", L" -Log -ZapNL"},
      {L"D:\\PROG\\orb.exe   -Log", L"   -Log"},
      {L"\"C:\\Program Files\\ORB\\orb.exe\" -Log", L" -Log"},
      {L"\"C:\\Program Files\\ORB\\orb.exe\"-Log", L"-Log"},
      {L"orb\t-Log", L"\t-Log"},
      {L"orb \"quoted words\" a\\\"b", L" \"quoted words\" a\\\"b"},
      {L"\"unclosed quote -Log", L""},
      {L"orb ?", L" ?"},
  };
  for (const auto& c : cases) {
    // As a std::wstring the result is compared by its characters; two plain pointers would be
    // compared by address.
    EXPECT_EQ(std::wstring(win32::CommandTailOf(c.command_line)), c.tail)
        << std::string(win32::DosFromWide(c.command_line, '?'));
  }
}

TEST(Win32ConsoleKeys, KeyEventsAreTheKeysDosRead) {
  constexpr std::uint32_t kShift = SHIFT_PRESSED;
  constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED;
  constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED;
  // event is the virtual key, the character the console gave (0 for none) and the control key
  // state. key is the character code and the scan code, or nothing when DOS would have read no
  // key.
  struct Case {
    const char* what;
    win32::ConsoleKey event;
    std::optional<host::Key> key;
  };
  // A key that types a character has its code and scan 0; others have code 0 and a scan number. F1
  // to F10 run from 59 to 68, and F1 starts again at 84 with Shift, 94 with Ctrl and 104 with Alt.
  // A character wins over the key's position, so VK_HOME with '7' is the digit. Alt drops the
  // character, except that Ctrl with right Alt is AltGr and keeps its '@'.
  const Case cases[] = {
      {"a letter", {'A', u'a', 0}, host::Key{'a', 0}},
      {"a shifted letter", {'A', u'A', kShift}, host::Key{'A', 0}},
      {"Enter", {VK_RETURN, u'\r', 0}, host::Key{13, 0}},
      {"Backspace", {VK_BACK, u'\b', 0}, host::Key{8, 0}},
      {"Ctrl-A", {'A', 1, kCtrl}, host::Key{1, 0}},
      {"Esc with no character", {VK_ESCAPE, 0, 0}, host::Key{27, 0}},
      {"Esc with its character", {VK_ESCAPE, 27, 0}, host::Key{27, 0}},
      {"Up", {VK_UP, 0, 0}, host::Key{0, 72}},
      {"Down", {VK_DOWN, 0, 0}, host::Key{0, 80}},
      {"Left", {VK_LEFT, 0, 0}, host::Key{0, 75}},
      {"Right", {VK_RIGHT, 0, 0}, host::Key{0, 77}},
      {"Home", {VK_HOME, 0, 0}, host::Key{0, 71}},
      {"End", {VK_END, 0, 0}, host::Key{0, 79}},
      {"PgUp", {VK_PRIOR, 0, 0}, host::Key{0, 73}},
      {"PgDn", {VK_NEXT, 0, 0}, host::Key{0, 81}},
      {"Ins", {VK_INSERT, 0, 0}, host::Key{0, 82}},
      {"Del", {VK_DELETE, 0, 0}, host::Key{0, 83}},
      {"F1", {VK_F1, 0, 0}, host::Key{0, 59}},
      {"F10", {VK_F10, 0, 0}, host::Key{0, 68}},
      {"Shift-F1", {VK_F1, 0, kShift}, host::Key{0, 84}},
      {"Ctrl-F1", {VK_F1, 0, kCtrl}, host::Key{0, 94}},
      {"Alt-F1", {VK_F1, 0, kAlt}, host::Key{0, 104}},
      {"Ctrl-Right", {VK_RIGHT, 0, RIGHT_CTRL_PRESSED}, host::Key{0, 116}},
      {"Ctrl-Home", {VK_HOME, 0, kCtrl}, host::Key{0, 119}},
      {"a number pad key typing its digit", {VK_HOME, u'7', 0}, host::Key{'7', 0}},
      {"Shift-Tab", {VK_TAB, 0, kShift}, host::Key{0, 15}},
      {"Tab", {VK_TAB, u'\t', 0}, host::Key{9, 0}},
      {"Alt-X", {'X', 0, kAlt}, host::Key{0, 45}},
      {"Alt-X with the console's character", {'X', u'x', RIGHT_ALT_PRESSED}, host::Key{0, 45}},
      {"Alt-1", {'1', 0, kAlt}, host::Key{0, 120}},
      {"AltGr typing @", {'Q', u'@', kCtrl | RIGHT_ALT_PRESSED}, host::Key{'@', 0}},
      {"Ctrl-@", {'2', 0, kCtrl}, host::Key{0, 3}},
      {"a code page 437 letter", {0, u'\u00E4', 0}, host::Key{0x84, 0}},
      {"a box character", {0, u'\u2502', 0}, host::Key{0xB3, 0}},
      {"a character code page 437 lacks", {0, u'\u20AC', 0}, std::nullopt},
      {"Shift alone", {VK_SHIFT, 0, kShift}, std::nullopt},
      {"Ctrl alone", {VK_CONTROL, 0, kCtrl}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<host::Key> key = win32::DosKeyOf(c.event);
    // Stops the case when only one side has a key, so c.key below is read only when it holds one.
    ASSERT_EQ(key.has_value(), c.key.has_value());
    if (key) {
      EXPECT_EQ(key->code, c.key->code);
      EXPECT_EQ(key->scan, c.key->scan);
    }
  }
}

// A batch file goes through cmd.exe, whose /C takes the rest as it is once it is quoted whole.
TEST(Win32ChildCommandLine, ProgramsDirectlyAndBatchFilesThroughCmd) {
  // The program is quoted whether or not its path has blanks, and the tail is joined to it
  // unchanged, so it must bring its own leading blank. For the batch files cmd.exe takes off the
  // outermost pair of quotes, which leaves "D:\ORBMaint.BAT" 123 with the inner pair intact. Both
  // .BAT and .cmd count as batch files.
  const struct {
    const wchar_t* program;
    const wchar_t* tail;
    const wchar_t* line;
  } cases[] = {
      {L"D:\\PROG\\pkzip.exe", L" -ex D:\\NL\\NODELIST.Z23 D:\\NODELIST.123",
       L"\"D:\\PROG\\pkzip.exe\" -ex D:\\NL\\NODELIST.Z23 D:\\NODELIST.123"},
      {L"C:\\Program Files\\A.COM", L"", L"\"C:\\Program Files\\A.COM\""},
      {L"D:\\ORBMaint.BAT", L" 123", L"cmd.exe /C \"\"D:\\ORBMaint.BAT\" 123\""},
      {L"D:\\x.cmd", L"  a \"b\"", L"cmd.exe /C \"\"D:\\x.cmd\"  a \"b\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::ChildCommandLine(c.program, c.tail), c.line)
        << std::string(win32::DosFromWide(c.program, '?'));
  }
}

// GetLastError's numbers and DOS's, written out as both systems document them.
TEST(Win32ErrorMap, WindowsCodesAreTheDosFailureNumbers) {
  // Several Windows codes share one DOS number: 32 and 33, the sharing and lock violations, are
  // both 70, and 80 and 183, the two "already exists" codes, are both 75. Code 0 stays 0, which is
  // success.
  const struct {
    DWORD code;
    // Tells apart two meanings of code 2: 53 when only the file is missing, 76 when its directory
    // is.
    bool directory_missing;
    host::DosError error;
  } cases[] = {
      {0, false, 0},    {2, false, 53},   {2, true, 76},   {3, false, 76},   {4, false, 67},
      {5, false, 75},   {6, false, 52},   {8, false, 7},   {14, false, 7},   {19, false, 75},
      {21, false, 71},  {23, false, 72},  {27, false, 72}, {32, false, 70},  {33, false, 70},
      {39, false, 61},  {112, false, 61}, {80, false, 75}, {183, false, 75}, {123, false, 64},
      {206, false, 64}, {31, false, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::DosErrorFromWin32(c.code, c.directory_missing), c.error) << c.code;
  }
}

TEST(Win32Text, NamesGoBetweenCodePage437AndUtf16) {
  // Each pair is checked in both directions, so one byte must become one wide character and come
  // back as the same byte: 0x81 is U+00FC and returns as 0x81.
  const struct {
    const char* dos;
    const wchar_t* wide;
  } cases[] = {
      {"NODELIST.123", L"NODELIST.123"},
      {"Z\x81RICH.TXT", L"Z\u00FCRICH.TXT"},
      {"\xB3\xC4\xDB", L"\u2502\u2500\u2588"},
      {"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::WideFromDos(c.dos), c.wide) << c.dos;
    // Without a substitute character the result is optional, so an empty name that converts well
    // differs from a name that has no DOS form.
    EXPECT_EQ(win32::DosFromWide(c.wide), std::optional<std::string>(c.dos)) << c.dos;
  }
  // A character without a code page 437 form: no name, or the stand-in where one must be given.
  EXPECT_EQ(win32::DosFromWide(L"A\u20ACB"), std::nullopt);
  // The expected text is split in two because a hex escape takes in every hex digit after it, and
  // the 'B' would otherwise become part of \xA8.
  EXPECT_EQ(win32::DosFromWide(L"A\u20ACB", win32::kNoDosSymbol),
            "A\xA8"
            "B");
  // A character beyond UTF-16's first plane is one character, not two.
  EXPECT_EQ(win32::DosFromWide(L"A\U0001F600B", win32::kNoDosSymbol),
            "A\xA8"
            "B");
}

}  // namespace
}  // namespace orb
