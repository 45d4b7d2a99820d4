// The item reader and the five settings on arbitrary file bytes. The bytes are read twice: in
// pieces as large as the reader asks for, and in short pieces whose sizes come from the bytes
// themselves. What is read must not depend on where the reads end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/byte_source.h"
#include "config/item_reader.h"
#include "dos/failures.h"
#include "dos/traps.h"
#include "fuzz_check.h"

namespace {

// The bytes of a string in short pieces: 1 to 8 bytes, the size taken from the piece's first
// byte, so that pieces end everywhere, the reader's look-ahead included.
class ShortPieces final : public orb::config::ByteSource {
 public:
  explicit ShortPieces(std::string_view bytes) : bytes_(bytes), whole_(bytes) {}

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t at = whole_.position();
    if (at < bytes_.size()) {
      const std::size_t piece = 1 + static_cast<unsigned char>(bytes_[at]) % 8;
      buffer = buffer.first(std::min(buffer.size(), piece));
    }
    return whole_.Read(buffer);
  }

 private:
  std::string_view bytes_;
  orb::config::StringByteSource whole_;
};

// The bytes in pieces as large as the reader asks for, or in short pieces.
struct Bytes {
  orb::config::StringByteSource whole;
  ShortPieces short_pieces;
  bool use_short;

  Bytes(std::string_view bytes, bool short_pieces_)
      : whole(bytes), short_pieces(bytes), use_short(short_pieces_) {}
  orb::config::ByteSource& source() {
    if (use_short) return short_pieces;
    return whole;
  }
};

// Thrown by the armed trap; the reader's caller catches it.
struct Trapped {
  int number;
};

struct Outcome {
  std::vector<std::string> items;
  std::optional<int> failure;
  bool operator==(const Outcome&) const = default;
};

void CheckItem(const std::string& item) {
  FUZZ_CHECK(item.size() <= orb::config::ITEM_TEXT_MAX);
  FUZZ_CHECK(item.empty() || (item.front() != ' ' && item.front() != '\t'));
  FUZZ_CHECK(item.empty() || item.back() != ' ');
  FUZZ_CHECK(item.find('\x1A') == std::string::npos);  // Ctrl-Z ends the file
}

// A dispatcher whose configuration trap is armed and throws; its fatal stop must never be reached.
struct Traps {
  orb::dos::TrapDispatcher traps{[](const orb::dos::Failure& failure) {
    std::fprintf(stderr, "fatal stop for failure %d\n", failure.number);
    std::abort();
  }};

  Traps() {
    traps.SetHandler(orb::dos::Trap::Configuration,
                     [](const orb::dos::Failure& failure) { throw Trapped{failure.number}; });
    traps.Arm(orb::dos::Trap::Configuration);
  }
};

Outcome ReadAllItems(std::string_view bytes, bool short_pieces) {
  Traps reader;
  Bytes from(bytes, short_pieces);
  Outcome outcome;
  orb::config::ItemSource source(from.source());
  try {
    for (;;) {
      outcome.items.push_back(orb::config::ReadItem(source, reader.traps));
      CheckItem(outcome.items.back());
      // Every item takes at least one byte, so a file holds at most one item per byte.
      FUZZ_CHECK(outcome.items.size() <= bytes.size());
    }
  } catch (const Trapped& trapped) {
    outcome.failure = trapped.number;
  }
  FUZZ_CHECK(outcome.failure == orb::dos::INPUT_PAST_END);
  return outcome;
}

// The five settings as ReadConfig reads them from a file holding the bytes.
Outcome ReadConfigItems(std::string_view bytes, bool short_pieces) {
  Traps reader;
  Bytes from(bytes, short_pieces);
  Outcome outcome;
  orb::config::ItemSource source(from.source());
  try {
    const orb::config::Config config = orb::config::ReadConfigItems(source, reader.traps);
    outcome.items = {config.nodelist_path, config.destination_path, config.nodelist_name,
                     config.archiver_type, config.archiver_options};
    for (const std::string& item : outcome.items) CheckItem(item);
  } catch (const Trapped& trapped) {
    outcome.failure = trapped.number;
    FUZZ_CHECK(trapped.number == orb::dos::INPUT_PAST_END);
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const Outcome items = ReadAllItems(bytes, false);
  FUZZ_CHECK(ReadAllItems(bytes, true) == items);
  const Outcome config = ReadConfigItems(bytes, false);
  FUZZ_CHECK(ReadConfigItems(bytes, true) == config);

  // The settings are the file's first five items, or fails where fewer are there.
  if (items.items.size() >= 5) {
    FUZZ_CHECK(!config.failure);
    FUZZ_CHECK(std::equal(config.items.begin(), config.items.end(), items.items.begin()));
  } else {
    FUZZ_CHECK(config.failure == orb::dos::INPUT_PAST_END);
  }

  // Nothing after a Ctrl-Z counts.
  if (const std::size_t end = bytes.find('\x1A'); end != std::string_view::npos) {
    FUZZ_CHECK(ReadAllItems(bytes.substr(0, end), false) == items);
  }
  return 0;
}
