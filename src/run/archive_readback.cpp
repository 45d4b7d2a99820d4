#include "run/archive_readback.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "dos/dos_names.h"
#include "formats/archived_files.h"
#include "formats/crc.h"

namespace orb::run {

namespace {

// Hands each piece of the file to `take`; false when it cannot be opened or read to its end.
bool ReadPieces(host::FileServices& files, std::string_view name,
                const std::function<void(std::string_view)>& take) {
  const host::DosResult<host::FileHandle> opened = files.OpenRead(name);
  if (!opened.ok()) return false;
  std::array<char, 65536> buffer{};
  bool whole = true;
  while (true) {
    const host::DosResult<std::size_t> read = files.Read(opened.value, buffer);
    if (!read.ok()) {
      whole = false;
      break;
    }
    if (read.value == 0) break;
    take(std::string_view(buffer.data(), read.value));
  }
  files.Close(opened.value);
  return whole;
}

std::string_view LastPart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::optional<std::string> ReadWholeFile(host::FileServices& files, std::string_view name) {
  std::string bytes;
  if (!ReadPieces(files, name, [&bytes](std::string_view piece) { bytes.append(piece); })) {
    return std::nullopt;
  }
  return bytes;
}

bool HoldsNodelist(host::FileServices& files, ArchiverKind kind, std::string_view archive_full_name,
                   std::string_view nodelist_full_name, std::string_view nodelist_file_name) {
  const std::optional<std::string> archive = ReadWholeFile(files, archive_full_name);
  if (!archive) return false;
  const std::optional<std::vector<formats::ArchivedFile>> held =
      kind == ArchiverKind::Zip ? formats::ZipFiles(*archive) : formats::ArcFiles(*archive);
  if (!held) return false;
  // An archiver records the name the host gave it, which may be spelt otherwise than the DOS
  // name (another case, or UTF-8 for a code page 437 letter).
  const host::DosResult<std::string> host_path = files.HostPath(nodelist_full_name);
  const std::string_view host_name =
      host_path.ok() ? LastPart(host_path.value) : std::string_view(nodelist_file_name);
  const auto of_the_list = [&](const formats::ArchivedFile& file) {
    return dos::EqualsIgnoringCase(file.name, nodelist_file_name) ||
           dos::EqualsIgnoringCase(file.name, host_name);
  };
  if (std::none_of(held->begin(), held->end(), of_the_list)) return false;

  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  const bool read = ReadPieces(files, nodelist_full_name, [&](std::string_view piece) {
    size += piece.size();
    crc = kind == ArchiverKind::Zip ? formats::Crc32(piece, crc)
                                    : formats::ArcCrc16(piece, static_cast<std::uint16_t>(crc));
  });
  // Every entry of the list's name must hold it: an unpacker that meets the name twice leaves
  // the last one it extracts, and a stale one may be either.
  return read && std::all_of(held->begin(), held->end(), [&](const formats::ArchivedFile& file) {
           return !of_the_list(file) || (file.size == size && file.crc == crc);
         });
}

}  // namespace orb::run
