#include "hosts/win32/win32_text.h"

#include <algorithm>

#include "hosts/win32/windows_api.h"
#include "text/cp437.h"

namespace orb::win32 {

namespace {

// The code points of UTF-16 text, a lone surrogate standing for itself (it has no form).
template <class Visit>
void ForEachCodePoint(std::wstring_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code_point = static_cast<char16_t>(text[i]);
    if (code_point >= 0xD800 && code_point <= 0xDBFF && i + 1 < text.size()) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    visit(code_point);
  }
}

// The byte of a text character: ASCII, or a symbol of 0x80-0xFF. The symbols drawn for the
// control codes are no text.
std::optional<char> TextByte(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  const std::optional<std::uint8_t> byte = text::cp437::FromUnicode(code_point);
  if (!byte || *byte < 0x80) return std::nullopt;
  return static_cast<char>(*byte);
}

}  // namespace

std::wstring WideFromDos(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Every symbol of 0x80-0xFF is in the Basic Multilingual Plane: one UTF-16 unit.
    wide += static_cast<wchar_t>(byte < 0x80 ? char32_t{byte} : text::cp437::ToUnicode(byte));
  }
  return wide;
}

std::optional<std::string> DosFromWide(std::wstring_view text) {
  std::string dos;
  bool complete = true;
  ForEachCodePoint(text, [&](char32_t code_point) {
    const std::optional<char> byte = TextByte(code_point);
    if (byte) {
      dos += *byte;
    } else {
      complete = false;
    }
  });
  if (!complete) return std::nullopt;
  return dos;
}

std::string DosFromWide(std::wstring_view text, char substitute) {
  std::string dos;
  ForEachCodePoint(text,
                   [&](char32_t code_point) { dos += TextByte(code_point).value_or(substitute); });
  return dos;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace orb::win32
