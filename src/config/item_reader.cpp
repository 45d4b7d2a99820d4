/*
 * Splits a byte source into trimmed values. ReadItem skips leading blanks, then hands over to the
 * quoted or the plain reader; both draw bytes through ItemSource, whose put-back stack lets them
 * look past a value's end without losing the start of the next.
 */
#include "config/item_reader.h"

#include "dos/failures.h"

namespace orb::config {

namespace {

constexpr int kCtrlZ = 0x1A;
constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;

void Append(std::string& value, int byte) {
  if (value.size() < ITEM_TEXT_MAX) value.push_back(static_cast<char>(byte));
}

// Consumes a CR and a LF directly behind it.
void ConsumeLineEnd(ItemSource& source) {
  if (source.Peek() == kLf) source.Next();
}

std::string ReadQuoted(ItemSource& source) {
  std::string value;
  // Commas and line ends inside the quotes belong to the value; a missing closing quote lets it
  // run to the end of the source.
  for (int c = source.Next(); c != ItemSource::kEnd && c != '"'; c = source.Next()) {
    Append(value, c);
  }
  while (source.Peek() == ' ') source.Next();
  const int after = source.Next();
  if (after == ',') return value;
  if (after == kCr && source.Peek() == kLf) {
    source.Next();
    return value;
  }
  // Anything else begins the next item.
  if (after != ItemSource::kEnd) source.PutBack(after);
  // Input "A"B gives A here and leaves B to start the following item.
  return value;
}

std::string ReadPlain(ItemSource& source) {
  std::string value;
  for (;;) {
    const int c = source.Next();
    if (c == ItemSource::kEnd || c == ',') break;
    if (c == kCr) {
      ConsumeLineEnd(source);
      break;
    }
    if (c == kLf) {
      // A line feed does not end the value; neither does a CR right behind it.
      if (source.Peek() == kCr) source.Next();
      continue;
    }
    if (c == 0) continue;
    Append(value, c);
  }
  return value;
}

std::string Trim(const std::string& value) {
  // Tabs are trimmed in front only; behind the value they stay.
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}

}  // namespace

int ItemSource::Next() {
  // Tested before ended_, so bytes put back near the end are still delivered.
  if (!put_back_.empty()) {
    const int byte = put_back_.back();
    put_back_.pop_back();
    return byte;
  }
  if (ended_) return kEnd;
  if (pos_ == size_) {
    size_ = bytes_.Read(buffer_);
    pos_ = 0;
    if (size_ == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  // Unsigned, because a plain char holding 0xFF could turn into -1 and pass for kEnd.
  const int c = static_cast<unsigned char>(buffer_[pos_++]);
  if (c == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  return c;
}

int ItemSource::Peek() {
  const int c = Next();
  PutBack(c);
  return c;
}

void ItemSource::PutBack(int byte) {
  put_back_.push_back(byte);
}

std::string ReadItem(ItemSource& source, dos::TrapDispatcher& traps) {
  int c = source.Next();
  while (c == ' ') c = source.Next();
  // A lone comma is not the end but an empty value: it is put back, and ReadPlain stops on it at
  // once.
  if (c == ItemSource::kEnd) {
    traps.Raise(dos::INPUT_PAST_END);
    return {};
  }
  if (c == '"') return Trim(ReadQuoted(source));
  source.PutBack(c);
  return Trim(ReadPlain(source));
}

Config ReadConfigItems(ItemSource& source, dos::TrapDispatcher& traps) {
  Config config;
  config.nodelist_path = ReadItem(source, traps);
  config.destination_path = ReadItem(source, traps);
  config.nodelist_name = ReadItem(source, traps);
  config.archiver_type = ReadItem(source, traps);
  config.archiver_options = ReadItem(source, traps);
  return config;
}

}  // namespace orb::config
