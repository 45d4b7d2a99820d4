/*
 * Covers the handling of DOS file names: wildcard matching, the 8.3 check, splitting a path into
 * its parts, and folding case. The functions differ in strictness. Matching takes only valid 8.3
 * names, while the path parser also lets wildcards, blanks and \"..\" through and refuses just the
 * characters and shapes listed in its error table.
 */
#include "dos/dos_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orb {
namespace {

TEST(Matches83, FollowsTheDosFieldRule) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      // "*" fills the rest of its field; the extension field is separate.
      {"NODELIST.Z*", "NODELIST.Z", true},
      {"NODELIST.Z*", "NODELIST.Z23", true},
      {"NODELIST.Z*", "nodelist.zip", true},
      {"NODELIST.Z*", "NODELIST.A23", false},
      {"NODELIST.Z*", "NODELIST", false},
      {"NODELIST.Z*", "NODELIS.Z23", false},
      {"NODE*.Z*", "NODEDIFF.Z01", true},
      {"N*X.*", "NODELIST.123", true},  // what follows "*" in its field does not count
      // "*" alone leaves the extension blank; "*.*" takes every valid name.
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.", "README", true},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*.*", "NODELIST.123", true},
      // "?" is one character, and matches a pad blank too.
      {"NODELIST.?23", "NODELIST.A23", true},
      {"NODELIST.?23", "NODELIST.Z23", true},
      {"NODELIST.?23", "NODELIST.A24", false},
      {"NODELIST.?23", "NODELIST.123X", false},
      {"FILE?.TXT", "FILE.TXT", true},
      {"FILE?.TXT", "FILE1.TXT", true},
      {"FILE?.TXT", "FILE12.TXT", false},
      {"????????.???", "A", true},
      {"?.TXT", "AB.TXT", false},
      // Without wildcards: the same name, case apart; a longer pattern field is cut at 8.
      {"ORB.CFG", "orb.cfg", true},
      {"ORB.CFG", "ORB.CF", false},
      {"ORB.CFG", "ORB", false},
      {"NODELISTX.123", "NODELIST.123", true},
      // Only valid 8.3 names take part.
      {"*.*", ".hidden", false},
      {"*.*", "toolongname.txt", false},
      {"*.*", "NAME.LONG", false},
      {"*.*", "TWO.DOT.S", false},
      {"*.*", "WITH BL.ANK", false},
      {"*.*", "A+B.TXT", false},
      {"*", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::Matches83(c.pattern, c.name), c.matches)
        << "pattern " << c.pattern << ", name \"" << c.name << "\"";
  }
}

// A dot needs something on both sides, so \"FILE.\" and \".CFG\" fail, and with them the directory
// entries \".\" and \"..\". Wildcards are refused as well, so a pattern cannot pass for a name.
TEST(IsValid83Name, TakesBaseAndExtensionOfDosLength) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"A", true},
      {"NODELIST", true},
      {"NODELIST.123", true},
      {"orb.cfg", true},
      {"A.B", true},
      {"NODELIST9", false},
      {"NODELIST.1234", false},
      {"FILE.", false},
      {".CFG", false},
      {".", false},
      {"..", false},
      {"A.B.C", false},
      {"A B", false},
      {"A*", false},
      {"A?", false},
      {"A\\B", false},
      {"A/B", false},
      {"A:B", false},
      {"A;B", false},
      {"A|B", false},
      {"", false},
      {"\x01", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::IsValid83Name(c.name), c.valid) << "\"" << c.name << "\"";
  }
}

TEST(ParseDosName, SplitsDriveRootAndComponents) {
  struct Case {
    const char* name;
    std::optional<char> drive;
    bool rooted;
    std::vector<std::string> components;
    bool trailing_separator;
  };
  // The drive letter is returned in upper case, while the components keep the case they were typed
  // in. Both slashes separate, also when mixed. A trailing separator is reported only after a
  // component: in \"D:\\\" the backslash is the root, so the name is rooted, without components,
  // and the flag stays false.
  const Case cases[] = {
      {"C:\\NODELIST\\NODELIST.123", 'C', true, {"NODELIST", "NODELIST.123"}, false},
      {"c:/nodelist/x", 'C', true, {"nodelist", "x"}, false},
      {"D:FILE.TXT", 'D', false, {"FILE.TXT"}, false},
      {"D:", 'D', false, {}, false},
      {"D:\\", 'D', true, {}, false},
      {"\\", std::nullopt, true, {}, false},
      {"/opt\\orb", std::nullopt, true, {"opt", "orb"}, false},
      {"SUB\\FILE", std::nullopt, false, {"SUB", "FILE"}, false},
      {"C:\\NODELIST\\", 'C', true, {"NODELIST"}, true},
      {"SUB/", std::nullopt, false, {"SUB"}, true},
      {"..\\.\\X", std::nullopt, false, {"..", ".", "X"}, false},
      {"*.Z?", std::nullopt, false, {"*.Z?"}, false},
      {"A B", std::nullopt, false, {"A B"}, false},
      {"ORB-1_2~.$$$", std::nullopt, false, {"ORB-1_2~.$$$"}, false},
      {"\xe9T\xe9.TXT", std::nullopt, false, {"\xe9T\xe9.TXT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::DosResult<dos::DosName> parsed = dos::ParseDosName(c.name);
    // The parts are read only after a success; a refused name ends the test here with its error
    // number.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.value.drive, c.drive);
    EXPECT_EQ(parsed.value.rooted, c.rooted);
    EXPECT_EQ(parsed.value.components, c.components);
    EXPECT_EQ(parsed.value.trailing_separator, c.trailing_separator);
  }
}

TEST(ParseDosName, RefusesWhatDosRefuses) {
  struct Case {
    // A std::string and not a char pointer, because one case holds a NUL in the middle. Built with
    // its length of 3 it reaches the parser whole, where a pointer would end it after the \"A\".
    std::string name;
    host::DosError error;
  };
  // A forbidden character, a misplaced colon or an empty name gives 64; an empty component between
  // two separators gives 76. The root's own backslash counts as the first of the two, so
  // \"C:\\\\X\" with a doubled backslash is refused while a single one is fine.
  const Case cases[] = {
      {"", 64},
      {"A\"B", 64},
      {"A+B", 64},
      {"A,B", 64},
      {"A;B", 64},
      {"A<B", 64},
      {"A=B", 64},
      {"A>B", 64},
      {"A[B", 64},
      {"A]B", 64},
      {"C:\\DIR|X", 64},
      {"A\tB", 64},
      {"A\x1f", 64},
      {std::string("A\0B", 3), 64},
      // A colon belongs after a drive letter only.
      {"AB:", 64},
      {"1:\\X", 64},
      {":X", 64},
      {"C::X", 64},
      {"C:\\A:B", 64},
      {"C:\\DIR\\X:", 64},
      // Two separators in a row leave an empty directory name.
      {"A\\\\B", 76},
      {"C:\\\\X", 76},
      {"\\\\", 76},
      {"SUB\\/", 76},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::ParseDosName(c.name).error, c.error) << "\"" << c.name << "\"";
  }
}

TEST(HasWildcards, SeesStarAndQuestionMark) {
  EXPECT_TRUE(dos::HasWildcards("NODELIST.*"));
  EXPECT_TRUE(dos::HasWildcards("C:\\A?C"));
  EXPECT_FALSE(dos::HasWildcards("C:\\NODELIST\\NODELIST.123"));
}

TEST(CaseFolding, ChangesAsciiLettersOnly) {
  EXPECT_EQ(dos::UpperCase("nodelist.z09 {a-z}"), "NODELIST.Z09 {A-Z}");
  EXPECT_EQ(dos::UpperCase("\xe9\xe0`"), "\xe9\xe0`");  // Latin letters above 127 and "`" stay
  EXPECT_TRUE(dos::EqualsIgnoringCase("NodeList.Zip", "NODELIST.ZIP"));
  // These two bytes also differ by 20h alone, like \"a\" and \"A\", but lie above the ASCII
  // letters and must stay different.
  EXPECT_FALSE(dos::EqualsIgnoringCase("\xe9", "\xc9"));
  EXPECT_FALSE(dos::EqualsIgnoringCase("@", "`"));  // 40h and 60h differ by the case bit only
  // A common beginning is not enough: the lengths have to agree as well.
  EXPECT_FALSE(dos::EqualsIgnoringCase("ORB", "ORB.CFG"));
  EXPECT_FALSE(dos::EqualsIgnoringCase("ORC", "ORB"));
}

}  // namespace
}  // namespace orb
