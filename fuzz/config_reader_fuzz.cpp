// The item reader and ReadConfig on arbitrary file bytes. The bytes are read twice: in pieces as
// large as the reader asks for, and in short pieces whose sizes come from the bytes themselves.
// What is read must not depend on where the host's reads end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/item_reader.h"
#include "dos/dos_files.h"
#include "dos/failures.h"
#include "dos/traps.h"
#include "fuzz_check.h"

namespace {

using orb::platform::DosError;
using orb::platform::DosResult;
using orb::platform::FileHandle;

constexpr DosError kBadFileNumber = 52;
constexpr DosError kFileNotFound = 53;

// One file held in memory; the reader may open, read and close it, and nothing else.
class MemoryFile final : public orb::platform::FileServices {
 public:
  static constexpr FileHandle kHandle = 5;

  MemoryFile(std::string_view bytes, bool short_pieces) : bytes_(bytes), short_(short_pieces) {}

  bool open() const { return open_; }

  DosResult<FileHandle> OpenRead(std::string_view) override {
    if (open_) return {orb::platform::kNoHandle, kFileNotFound};
    open_ = true;
    at_ = 0;
    return {kHandle, orb::platform::kOk};
  }
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override {
    if (!open_ || file != kHandle) return {0, kBadFileNumber};
    std::size_t count = std::min(buffer.size(), bytes_.size() - at_);
    // 1 to 8 bytes, so that pieces end everywhere, the reader's look-ahead included.
    if (short_ && at_ < bytes_.size()) {
      count = std::min<std::size_t>(count, 1 + static_cast<unsigned char>(bytes_[at_]) % 8);
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, buffer.begin());
    at_ += count;
    return {count, orb::platform::kOk};
  }
  DosError Close(FileHandle file) override {
    if (!open_ || file != kHandle) return kBadFileNumber;
    open_ = false;
    return orb::platform::kOk;
  }

  // Reading a configuration touches nothing else.
  DosResult<FileHandle> Create(std::string_view) override { Unexpected("Create"); }
  DosResult<FileHandle> OpenAppend(std::string_view) override { Unexpected("OpenAppend"); }
  DosResult<FileHandle> CreateTemporary(std::string_view, std::string&) override {
    Unexpected("CreateTemporary");
  }
  DosError RemoveTemporary(std::string_view) override { Unexpected("RemoveTemporary"); }
  DosError Write(FileHandle, std::string_view) override { Unexpected("Write"); }
  DosError Commit(FileHandle) override { Unexpected("Commit"); }
  DosError Delete(std::string_view) override { Unexpected("Delete"); }
  DosError Rename(std::string_view, std::string_view) override { Unexpected("Rename"); }
  DosError MakeDirectory(std::string_view) override { Unexpected("MakeDirectory"); }
  DosResult<std::uint8_t> FindFirst(std::string_view, std::uint8_t) override {
    Unexpected("FindFirst");
  }
  DosResult<std::vector<orb::platform::FoundFile>> FindFiles(std::string_view) override {
    Unexpected("FindFiles");
  }
  int CurrentDrive() override { Unexpected("CurrentDrive"); }
  void SelectDrive(int) override { Unexpected("SelectDrive"); }
  DosResult<std::string> HostPath(std::string_view) override { Unexpected("HostPath"); }

 private:
  [[noreturn]] static void Unexpected(const char* operation) {
    std::fprintf(stderr, "the reader called %s\n", operation);
    std::abort();
  }

  std::string_view bytes_;
  bool short_;
  bool open_ = false;
  std::size_t at_ = 0;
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
  FUZZ_CHECK(item.size() <= orb::ITEM_TEXT_MAX);
  FUZZ_CHECK(item.empty() || (item.front() != ' ' && item.front() != '\t'));
  FUZZ_CHECK(item.empty() || item.back() != ' ');
  FUZZ_CHECK(item.find('\x1A') == std::string::npos);  // Ctrl-Z ends the file
}

struct Reader {
  MemoryFile file;
  orb::TrapDispatcher traps{[](const orb::Failure& failure) {
    std::fprintf(stderr, "fatal stop for failure %d\n", failure.number);
    std::abort();
  }};
  orb::DosFiles files{file, traps};

  Reader(std::string_view bytes, bool short_pieces) : file(bytes, short_pieces) {
    traps.SetHandler(orb::Trap::Configuration,
                     [](const orb::Failure& failure) { throw Trapped{failure.number}; });
    traps.Arm(orb::Trap::Configuration);
  }
};

Outcome ReadAllItems(std::string_view bytes, bool short_pieces) {
  Reader reader(bytes, short_pieces);
  Outcome outcome;
  const FileHandle handle = reader.files.OpenRead("D:\\ORB.CFG");
  orb::ItemSource source(reader.files, handle);
  try {
    for (;;) {
      outcome.items.push_back(orb::ReadItem(source, reader.traps));
      CheckItem(outcome.items.back());
      // Every item takes at least one byte, so a file holds at most one item per byte.
      FUZZ_CHECK(outcome.items.size() <= bytes.size());
    }
  } catch (const Trapped& trapped) {
    outcome.failure = trapped.number;
  }
  FUZZ_CHECK(outcome.failure == orb::INPUT_PAST_END);
  return outcome;
}

Outcome ReadConfigFile(std::string_view bytes, bool short_pieces) {
  Reader reader(bytes, short_pieces);
  Outcome outcome;
  FileHandle open_file = orb::platform::kNoHandle;
  try {
    const orb::Config config = orb::ReadConfig(reader.files, "D:\\ORB.CFG", open_file);
    outcome.items = {config.NodelistPath, config.DestinationPath, config.NodelistName,
                     config.ArchiverType, config.ArchiverOptions};
    for (const std::string& item : outcome.items) CheckItem(item);
    FUZZ_CHECK(open_file == orb::platform::kNoHandle);
    FUZZ_CHECK(!reader.file.open());
  } catch (const Trapped& trapped) {
    outcome.failure = trapped.number;
    FUZZ_CHECK(trapped.number == orb::INPUT_PAST_END);
    // The recovery closes what the failed read left open.
    FUZZ_CHECK(open_file == MemoryFile::kHandle && reader.file.open());
    reader.files.Close(open_file);
    FUZZ_CHECK(!reader.file.open());
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const Outcome items = ReadAllItems(bytes, false);
  FUZZ_CHECK(ReadAllItems(bytes, true) == items);
  const Outcome config = ReadConfigFile(bytes, false);
  FUZZ_CHECK(ReadConfigFile(bytes, true) == config);

  // ReadConfig takes the file's first five items, or fails where fewer are there.
  if (items.items.size() >= 5) {
    FUZZ_CHECK(!config.failure);
    FUZZ_CHECK(std::equal(config.items.begin(), config.items.end(), items.items.begin()));
  } else {
    FUZZ_CHECK(config.failure == orb::INPUT_PAST_END);
  }

  // Nothing after a Ctrl-Z counts.
  if (const std::size_t end = bytes.find('\x1A'); end != std::string_view::npos) {
    FUZZ_CHECK(ReadAllItems(bytes.substr(0, end), false) == items);
  }
  return 0;
}
