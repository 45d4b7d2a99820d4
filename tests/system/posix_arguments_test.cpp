// The program's arguments and its own path, as the system sees them: code page 437.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hosts/posix/posix_process.h"

namespace orb {
namespace {

TEST(PosixLocale, IsUtf8WhenTheFirstVariableSetNamesUtf8) {
  using Variables = std::map<std::string, std::string>;
  const std::pair<Variables, bool> cases[] = {
      {{}, false},
      {{{"LANG", "C"}}, false},
      {{{"LANG", "POSIX"}}, false},
      {{{"LANG", "C.UTF-8"}}, true},
      {{{"LANG", "de_DE.utf8"}}, true},
      {{{"LANG", "sr_RS.UTF-8@latin"}}, true},
      {{{"LANG", "de_DE.ISO-8859-1"}}, false},
      {{{"LANG", "de_DE@euro"}}, false},
      {{{"LANG", "en_US.UTF-16"}}, false},
      // LC_ALL before LC_CTYPE before LANG; one that is empty counts as not set.
      {{{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}}, false},
      {{{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, true},
      {{{"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, false},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "C"}}, true},
      // Other categories say nothing about the characters of the arguments.
      {{{"LC_MESSAGES", "C.UTF-8"}}, false},
  };
  for (const auto& [variables, utf8] : cases) {
    std::string shown;
    for (const auto& [name, value] : variables) shown += name + "=" + value + " ";
    SCOPED_TRACE(shown);
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      const auto found = variables.find(name);
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(posix::LocaleIsUtf8(lookup), utf8);
  }
}

std::string CommandLineOf(std::vector<std::string> arguments, bool utf8) {
  std::vector<char*> argv;
  std::string program = "orb";
  argv.push_back(program.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  posix::PosixProcess process(static_cast<int>(argv.size()), argv.data(), utf8);
  return process.CommandLine();
}

TEST(PosixProcessCommandLine, UnicodeArgumentsBecomeCodePage437) {
  struct Case {
    std::vector<std::string> arguments;
    bool utf8;
    std::string line;
  };
  const Case cases[] = {
      {{"-Log", "-ZapNL"}, true, "-Log -ZapNL"},
      {{"-Nodelist:\xC3\xA4"}, true, "-Nodelist:\x84"},                  // ä
      {{"-Nodelist:\xE2\x96\x91\xC3\x9F"}, true, "-Nodelist:\xB0\xE1"},  // ░ß
      // No symbol, or no UTF-8: the inverted question mark, never the "?" of the usage screen.
      {{"-Nodelist:\xE2\x82\xAC"}, true, "-Nodelist:\xA8"},  // €
      {{"-Nodelist:\xE4x"}, true, "-Nodelist:\xA8x"},        // Latin-1 ä
      {{"\xE2\x98\xBA", "\xF0\x9F\x98\x80"}, true, "\xA8 \xA8"},
      // Any other locale: the bytes as they came.
      {{"-Nodelist:\xC3\xA4"}, false, "-Nodelist:\xC3\xA4"},
      {{"-Nodelist:\x84", "\xE4\xFF"}, false, "-Nodelist:\x84 \xE4\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CommandLineOf(c.arguments, c.utf8), c.line);
  }
  EXPECT_EQ(posix::kNoSymbol, '\xA8');
}

TEST(PosixProcessPath, HostPathsBecomeDosNamesOfCodePage437) {
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/orb/orb", "\\opt\\orb\\orb"},
      {"/srv/MY PR\xC3\x96G/orb", "\\srv\\MY PR\x99G\\orb"},  // Ö
      {"/home/jo\xC3\xA3o/orb", "\\home\\jo\xA8o\\orb"},      // ã has no symbol
      {"/srv/\xFF/orb", "\\srv\\\xA8\\orb"},                  // no UTF-8
  };
  for (const auto& [host, dos] : cases) EXPECT_EQ(posix::HostPathToDos(host), dos) << host;
}

}  // namespace
}  // namespace orb
