// scripts/make-nodelist, the made-up nodelist of the demo: its header line, the CRC-16 in it
// (checked against a computation of its own here), its lines and its end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orb {
namespace {

// CRC-16 with the CCITT polynomial 0x1021 and initial value 0, bit by bit, most significant
// bit first.
uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<uint16_t>(static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // The top bit is tested before the shift pushes it out; the cast then drops what the shift
      // moved beyond 16 bits.
      crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

struct Output {
  // Stays -1 when the pipe can't be opened, which no exit code from 0 to 255 can be mistaken for.
  int status = -1;
  std::string bytes;
};

Output MakeNodelist(const std::string& arguments) {
  Output output;
  // The arguments stay unquoted so that the shell splits "2024 60" into two. Error messages are
  // thrown away and can't mix with the list's bytes.
  const std::string command = "sh '" + std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist' " +
                              arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.bytes.append(buffer, n);
  // pclose waits for the shell to end and gives a wait status, which has to be decoded before it
  // can be compared with an exit code.
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The header line's date, from the standard library's calendar.
std::string DateText(int year, int day) {
  using namespace std::chrono;
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  // Counting days from 1 January leaves leap years to the calendar: day 60 is 29 February in 2024
  // but 1 March in 1900.
  const sys_days date = sys_days(std::chrono::year(year) / January / 1) + days(day - 1);
  const year_month_day ymd(date);
  // c_encoding counts from Sunday as 0, as kWeekdays does, while months count from 1 and need the
  // - 1.
  return std::string(kWeekdays[weekday(date).c_encoding()]) + ", " +
         kMonths[static_cast<unsigned>(ymd.month()) - 1] + " " +
         std::to_string(static_cast<unsigned>(ymd.day())) + ", " + std::to_string(year);
}

// The value must not be negative or have more digits than width, or the unsigned subtraction
// wraps. The callers keep to this: a day has at most 3 digits and a 16-bit CRC at most 5.
std::string Digits(int value, std::size_t width) {
  std::string text = std::to_string(value);
  return std::string(width - text.size(), '0') + text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline gives no empty part after a final separator. Adding it turns "a," into "a" and "", so
  // an empty last field is not overlooked.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Crc16 is the yardstick for the script's header, so it is first held against the known check
// value for "123456789".
TEST(MakeNodelist, TheTestsCrcGivesTheCheckValueOfItsKind) {
  EXPECT_EQ(Crc16("123456789"), 0x31C3);
  EXPECT_EQ(Crc16(""), 0);
  // With an initial value of 0 a leading NUL byte leaves the CRC at 0.
  EXPECT_EQ(Crc16(std::string_view("\0", 1)), 0);
  EXPECT_EQ(Crc16("A"), 0x58E5);
}

TEST(MakeNodelist, TheHeaderNamesTheDateTheDayAndTheCrcOfWhatFollows) {
  struct Case {
    int year;
    int day;
  };
  // 2000 is a leap year and 1900 is not, though both are divisible by 100; days 1, 7 and 60 also
  // need leading zeros in the header.
  const Case cases[] = {{2024, 60}, {2023, 1}, {2023, 365}, {2000, 366}, {1900, 60}, {2026, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " day " + std::to_string(c.day));
    const Output output = MakeNodelist(std::to_string(c.year) + " " + std::to_string(c.day));
    ASSERT_EQ(output.status, 0);
    const std::string& list = output.bytes;
    const size_t header_end = list.find("\r\n");
    ASSERT_NE(header_end, std::string::npos);
    ASSERT_FALSE(list.empty());
    // The body's length below leaves out one last byte as the Ctrl-Z. If it were some other byte,
    // the CRC would be taken over too little.
    ASSERT_EQ(list.back(), '\x1a');
    // Everything after the header's CR LF, up to the Ctrl-Z at the end.
    const std::string_view body =
        std::string_view(list).substr(header_end + 2, list.size() - header_end - 3);
    EXPECT_EQ(list.substr(0, header_end), ";A FidoNet Nodelist for " + DateText(c.year, c.day) +
                                              " -- Day number " + Digits(c.day, 3) + " : " +
                                              Digits(Crc16(body), 5));
  }
}

TEST(MakeNodelist, LinesAreNodelistEntriesWithCrLfEndsAndOneCtrlZAtTheEnd) {
  for (const int nodes : {3000, 250}) {
    SCOPED_TRACE(std::to_string(nodes) + " nodes");
    const Output output = MakeNodelist("2025 123 " + std::to_string(nodes));
    ASSERT_EQ(output.status, 0);
    const std::string& list = output.bytes;
    ASSERT_GE(list.size(), 2u);
    // The first Ctrl-Z found is the last byte, so there is no other.
    EXPECT_EQ(list.find('\x1a'), list.size() - 1);
    EXPECT_EQ(list.substr(list.size() - 3), "\r\n\x1a");
    std::vector<std::string> lines = Split(list.substr(0, list.size() - 1), '\n');
    // The list ends in a line feed, so Split leaves an empty part at the end, which is no line and
    // is removed.
    ASSERT_EQ(lines.back(), "");
    lines.pop_back();
    std::map<std::string, int> keywords;
    const std::set<std::string> known = {"Zone", "Region", "Host", "Hub", ""};
    for (std::string& line : lines) {
      ASSERT_FALSE(line.empty());
      ASSERT_EQ(line.back(), '\r') << line;
      line.pop_back();
      EXPECT_EQ(line.find('\r'), std::string::npos) << line;
      for (const char c : line) {
        // Bytes from 0x80 up fail either way: they are negative where char is signed and above
        // 0x7f where it is not.
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
      }
      // Comment lines may hold blanks and have no fields, but their line ends and characters were
      // checked above.
      if (line[0] == ';') continue;
      EXPECT_EQ(line.find(' '), std::string::npos) << line;
      const std::vector<std::string> fields = Split(line, ',');
      // Stops the test here when fields are lacking, since fields[6] is read below.
      ASSERT_GE(fields.size(), 7u) << line;
      EXPECT_TRUE(known.count(fields[0]) == 1) << line;
      ++keywords[fields[0]];
      EXPECT_FALSE(fields[1].empty()) << line;
      EXPECT_EQ(fields[1].find_first_not_of("0123456789"), std::string::npos) << line;
      for (size_t i = 2; i < fields.size(); ++i) EXPECT_FALSE(fields[i].empty()) << line;
      EXPECT_TRUE(std::set<std::string>({"300", "1200", "2400", "9600"}).count(fields[6]) == 1)
          << line;
    }
    EXPECT_EQ(lines[0].rfind(";A FidoNet Nodelist for ", 0), 0u);
    // The node count asked for covers just the lines with an empty keyword. The other four counts
    // are the same for 250 nodes as for 3000.
    EXPECT_EQ(keywords[""], nodes);
    EXPECT_EQ(keywords["Zone"], 4);
    EXPECT_EQ(keywords["Region"], 20);
    EXPECT_EQ(keywords["Host"], 60);
    EXPECT_EQ(keywords["Hub"], 120);
  }
}

TEST(MakeNodelist, TheSameArgumentsGiveTheSameBytesAndAnotherDayAnotherList) {
  const Output first = MakeNodelist("2025 123 500");
  const Output again = MakeNodelist("2025 123 500");
  const Output next = MakeNodelist("2025 124 500");
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.bytes, again.bytes);
  ASSERT_EQ(next.status, 0);
  // Compares from the first line end on, because the headers name different days and would differ
  // anyway.
  EXPECT_NE(first.bytes.substr(first.bytes.find("\r\n")),
            next.bytes.substr(next.bytes.find("\r\n")));
}

TEST(MakeNodelist, ADayThatTheYearLacksIsRefused) {
  // 2023 has 365 days and 2024 has 366, so 366 and 367 are the first days too many; the last case
  // gives no day at all.
  for (const char* arguments : {"2023 366", "2024 367", "2024 0", "2024"}) {
    SCOPED_TRACE(arguments);
    const Output output = MakeNodelist(arguments);
    EXPECT_NE(output.status, 0);
    // The refusal has to come before any output, so that no partial list is left.
    EXPECT_EQ(output.bytes, "");
  }
}

}  // namespace
}  // namespace orb
