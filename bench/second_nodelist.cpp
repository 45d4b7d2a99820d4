/*
 * Builds the text of a made-up nodelist from word tables and a small seeded number generator.
 * SecondNodelist writes a fixed preamble, then net after net, each a comment block, a host line
 * and its nodes, until the text reaches the size asked for. One Numbers object serves the whole
 * text, so adding, dropping or moving a draw, or changing the length of a table, alters what comes
 * after it. Zone, net and country come from counting, not from the generator.
 */
#include "second_nodelist.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace orb::bench {

namespace {

// A 64-bit linear congruential generator: the same numbers on every library and host.
class Numbers {
 public:
  // The product wraps in 64 bits and spreads neighbouring seeds far apart; the 1 keeps seed 0 from
  // starting at state 0.
  explicit Numbers(unsigned seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::size_t Below(std::size_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat in short cycles, so only the top 31 bits are used. n
    // must not be 0.
    return static_cast<std::size_t>((state_ >> 33) % n);
  }
  template <std::size_t N>
  std::string_view Pick(const std::array<std::string_view, N>& items) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 32> kSyllables = {
    "Cyber", "Star",  "Iron",   "Blue", "Wolf",   "Gate",  "Port",  "Hawk",
    "Net",   "Link",  "Data",   "Rock", "Moon",   "Fox",   "Bay",   "Tech",
    "Amber", "Frost", "Delta",  "Echo", "Pixel",  "Raven", "Storm", "Orbit",
    "Quad",  "Nova",  "Zephyr", "Onyx", "Vortex", "Kilo",  "Mesa",  "Jade"};
constexpr std::array<std::string_view, 6> kKinds = {"BBS",    "Mailer", "Point_Boss",
                                                    "Online", "Box",    "Systems"};
constexpr std::array<std::string_view, 24> kPlaces = {
    "Berlin",  "Hamburg",   "Muenchen", "Koeln",   "Moscow",      "St_Petersburg",
    "Taipei",  "Kaohsiung", "Praha",    "Brno",    "Leipzig",     "Dresden",
    "Bremen",  "Kazan",     "Samara",   "Omsk",    "Tainan",      "Hsinchu",
    "Ostrava", "Plzen",     "Kiel",     "Rostock", "Novosibirsk", "Taichung"};
constexpr std::array<std::string_view, 20> kGiven = {
    "Juergen", "Sergey", "Wei",   "Pavel",  "Ute", "Irina", "Chen",  "Tomas", "Heike", "Oleg",
    "Ming",    "Jana",   "Klaus", "Dmitri", "Yu",  "Petra", "Boris", "Lena",  "Hao",   "Milan"};
constexpr std::array<std::string_view, 20> kFamily = {
    "Schulz",  "Ivanov",  "Lin",     "Dvorak", "Weber",   "Petrov", "Huang",
    "Novotny", "Fischer", "Smirnov", "Wang",   "Svoboda", "Becker", "Kuznetsov",
    "Chang",   "Horak",   "Wagner",  "Popov",  "Tsai",    "Cerny"};
constexpr std::array<std::string_view, 5> kSpeeds = {"33600", "9600", "14400", "28800", "300"};
constexpr std::array<std::string_view, 10> kFlags = {
    "CM,IBN,INA:f{n}.n{net}.z{zone}.binkp.net,U,ENC",
    "MO,V34,V42b",
    "CM,XA,V32b,V42b,IFC,ITN",
    "IBN:24555,INA:bbs{n}.example.org,U,PING",
    "XW,V34,V42b,U,RPK",
    "CM,MN,IBN,IFC,ITN:60177",
    "XA,V90C,V42b,U,NC",
    "LO,XX",
    "CM,XA,V32b,V42b,V34,ZYX,IBN,INA:node{n}.fido.example,U,ENC,PING",
    "MO,XA,#02"};
constexpr std::array<std::string_view, 3> kCountries = {"49", "7", "886"};

void Line(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}

// The flags with {n}, {net} and {zone} filled in.
std::string Flags(std::string_view pattern, unsigned n, unsigned net, unsigned zone) {
  std::string flags;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::string_view rest = pattern.substr(i);
    // The closing brace in the test keeps {net} from passing for {n}. The loop's own step adds one
    // to each skip: 2 + 1 passes the three characters of {n}. A brace that opens none of the three
    // is copied as it stands.
    if (rest.starts_with("{n}")) {
      flags += std::to_string(n);
      i += 2;
    } else if (rest.starts_with("{net}")) {
      flags += std::to_string(net);
      i += 4;
    } else if (rest.starts_with("{zone}")) {
      flags += std::to_string(zone);
      i += 5;
    } else {
      flags += pattern[i];
    }
  }
  return flags;
}

}  // namespace

std::string SecondNodelist(std::size_t bytes, unsigned seed) {
  Numbers numbers(seed);
  std::string out;
  out.reserve(bytes + 256);
  Line(out, ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 00000");
  for (int i = 0; i < 12; ++i) {
    Line(out, ";A Made up for measuring archivers; no system named here exists. Line " +
                  std::to_string(i + 1) + " of the preamble.");
  }
  // Two of the four are empty, so about half of the nodes start with a bare comma, as in ",12,".
  const std::array<std::string_view, 4> keywords = {"", "", "Pvt", "Down"};
  for (unsigned zone = 2, net = 100; out.size() < bytes; ++net) {
    // Zones run in a ring of 1 to 7: net 120 moves from zone 2 to 3, net 280 reaches 7, and net
    // 320 goes back to 1.
    if (net % 40 == 0) zone = zone % 7 + 1;
    const auto country = kCountries[net % kCountries.size()];
    Line(out, ";S");
    Line(out, ";S Net " + std::to_string(net) + " of zone " + std::to_string(zone) +
                  ": mail hour 02:30-03:30 UTC, ask the host for an echo feed");
    if (numbers.Below(3) == 0) Line(out, ";E The host's new number is listed from this week on");
    Line(out, ";S");
    const std::size_t nodes = 5 + numbers.Below(60);
    // The size is tested before a line, not after, so lines stay whole and the text may run a
    // little past `bytes`. The last net may therefore have fewer nodes than were drawn.
    for (unsigned n = 0; n <= nodes && out.size() < bytes; ++n) {
      std::string line = n == 0 ? "Host," + std::to_string(net)
                                : std::string(numbers.Pick(keywords)) + "," + std::to_string(n);
      line += ",";
      line += numbers.Pick(kSyllables);
      line += numbers.Pick(kSyllables);
      line += "_";
      line += numbers.Pick(kKinds);
      line += ",";
      line += numbers.Pick(kPlaces);
      line += ",";
      line += numbers.Pick(kGiven);
      line += "_";
      line += numbers.Pick(kFamily);
      line += ",";
      // Only the keyword can put Pvt at the start of a line. Such a node draws no telephone
      // number, so its later fields come from an earlier point in the sequence.
      if (line.starts_with("Pvt")) {
        line += "-Unpublished-";
      } else {
        line += std::string(country) + "-" + std::to_string(10 + numbers.Below(890)) + "-" +
                std::to_string(1000000 + numbers.Below(9000000));
      }
      line += ",";
      line += numbers.Pick(kSpeeds);
      line += ",";
      line += Flags(numbers.Pick(kFlags), n, net, zone);
      Line(out, line);
    }
  }
  out += '\x1A';
  return out;
}

}  // namespace orb::bench
