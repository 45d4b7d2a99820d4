// The terminal key decoder on arbitrary bytes with arrival times. The input is pairs of bytes:
// the milliseconds since the pair before, then the byte that arrived. Bytes that arrive together
// are fed together. The keys must come out the same whether a reader takes them at each arrival
// and at the decoder's deadline, takes them byte by byte, or looks only when bytes arrive; and
// typed slowly, no two bytes may join.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text/key_decoder.h"

namespace {

using orb::host::Key;
using orb::text::KeyDecoder;
using Time = orb::text::KeyDecoder::Time;

struct Arrival {
  Time at;
  std::string bytes;
};

void Take(orb::text::KeyDecoder& decoder, Time now, std::vector<orb::host::Key>& keys) {
  while (const auto key = decoder.Next(now)) {
    // An extended key always has a scan code; code 0 alone would be no key at all.
    FUZZ_CHECK(!key->extended() || key->scan != 0);
    keys.push_back(*key);
  }
}

// At or after the deadline nothing is left undecided.
void TakeAtDeadline(orb::text::KeyDecoder& decoder, std::vector<orb::host::Key>& keys) {
  const auto deadline = decoder.Deadline();
  FUZZ_CHECK(deadline.has_value() == decoder.holds_bytes());
  if (!deadline) return;
  Take(decoder, *deadline, keys);
  FUZZ_CHECK(!decoder.holds_bytes());
}

enum class Reader {
  kPrompt,      // takes keys at each arrival and at the deadline
  kByteByByte,  // the same, fed one byte per call
  kLate,        // busy elsewhere: takes keys only at each arrival, never at the deadline
};

std::vector<orb::host::Key> Decode(const std::vector<Arrival>& arrivals, Reader reader) {
  orb::text::KeyDecoder decoder;
  std::vector<orb::host::Key> keys;
  const bool byte_by_byte = reader == Reader::kByteByByte;
  for (const Arrival& arrival : arrivals) {
    const auto deadline = decoder.Deadline();
    if (reader != Reader::kLate && deadline && *deadline <= arrival.at) {
      TakeAtDeadline(decoder, keys);
    }
    if (byte_by_byte) {
      for (const char byte : arrival.bytes) {
        decoder.Feed(std::string(1, byte), arrival.at);
        Take(decoder, arrival.at, keys);
      }
    } else {
      decoder.Feed(arrival.bytes, arrival.at);
      Take(decoder, arrival.at, keys);
    }
  }
  // The end of the input and the clock decide alike.
  orb::text::KeyDecoder by_clock = decoder;
  std::vector<orb::host::Key> clock_keys = keys;
  TakeAtDeadline(by_clock, clock_keys);
  decoder.EndOfInput();
  Take(decoder, arrivals.empty() ? Time{0} : arrivals.back().at, keys);
  FUZZ_CHECK(!decoder.holds_bytes());
  FUZZ_CHECK(keys.size() == clock_keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    FUZZ_CHECK(keys[i].code == clock_keys[i].code && keys[i].scan == clock_keys[i].scan);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<Arrival> arrivals;
  Time now{0};
  std::size_t byte_count = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const Time gap{data[i]};
    now += gap;
    if (arrivals.empty() || gap.count() != 0) arrivals.push_back({now, {}});
    arrivals.back().bytes.push_back(static_cast<char>(data[i + 1]));
    ++byte_count;
  }

  const std::vector<orb::host::Key> keys = Decode(arrivals, Reader::kPrompt);
  FUZZ_CHECK(keys.size() <= byte_count);
  // Typed slowly, no bytes form a sequence or a character together: each byte below 0x80 is a
  // key of its own, Esc included, and the bytes of a character broken apart give none.
  std::vector<Arrival> slowly;
  std::size_t ascii = 0;
  for (const Arrival& arrival : arrivals) {
    for (const char byte : arrival.bytes) {
      slowly.push_back({orb::text::KeyDecoder::kDefaultEscTimeout * static_cast<int>(slowly.size()),
                        std::string(1, byte)});
      if (static_cast<unsigned char>(byte) < 0x80) ++ascii;
    }
  }
  const std::vector<orb::host::Key> slow_keys = Decode(slowly, Reader::kPrompt);
  FUZZ_CHECK(slow_keys.size() == ascii);
  std::size_t k = 0;
  for (const Arrival& arrival : slowly) {
    if (arrival.bytes[0] == '\x1B') FUZZ_CHECK(slow_keys[k].code == 0x1B);
    if (static_cast<unsigned char>(arrival.bytes[0]) < 0x80) ++k;
  }

  // The keys depend on the bytes and their times alone, not on how and when they are taken.
  for (const Reader reader : {Reader::kByteByByte, Reader::kLate}) {
    const std::vector<orb::host::Key> other = Decode(arrivals, reader);
    FUZZ_CHECK(other.size() == keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      FUZZ_CHECK(keys[i].code == other[i].code && keys[i].scan == other[i].scan);
    }
  }
  return 0;
}
