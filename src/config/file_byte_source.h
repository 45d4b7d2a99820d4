// The bytes of a file opened with DosFiles, for the item reader.
#pragma once

#include <cstddef>
#include <span>

#include "config/byte_source.h"
#include "dos/dos_files.h"

namespace orb::config {

// A failed read raises its failure number to the armed trap during the read, as every DosFiles
// operation does; when the trap resumes, the read gives 0 and the file counts as ended.
class FileByteSource final : public ByteSource {
 public:
  FileByteSource(dos::DosFiles& files, host::FileHandle file) : files_(files), file_(file) {}

  std::size_t Read(std::span<char> buffer) override { return files_.Read(file_, buffer); }

 private:
  dos::DosFiles& files_;
  host::FileHandle file_;
};

}  // namespace orb::config
