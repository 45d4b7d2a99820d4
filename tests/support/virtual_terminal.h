// A small terminal for tests: replays what a renderer sends (UTF-8 or one-byte text, CUP, CUF,
// SGR, ED, DECTCEM, DECSCUSR) into cells, and notes everything else as a fault, as well as any
// write that would make the terminal wrap or leave the screen. 80 x 25 unless told otherwise.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orb::testing {

// Replays output bytes into a grid of cells that a test can compare, instead of showing them. Feed
// takes the bytes in order and hands printable text to Text and Put, and escape sequences to
// Escape, Control and Sgr. These share the cursor, the pen and the pending wrap, so each byte's
// effect depends on what came before it. Input the model does not accept adds a line to the faults
// and replay goes on, so a test should look at the faults as well as the cells.
class VirtualTerminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit VirtualTerminal(int columns_wide = kColumns, int rows_high = kRows,
                           bool utf8_text = true)
      : columns(columns_wide),
        rows(rows_high),
        utf8(utf8_text),
        cells(static_cast<std::size_t>(columns_wide * rows_high)) {}

  struct Pen {
    int foreground = 39;  // the SGR numbers: 30-37, 90-97, 39 default
    int background = 49;  // 40-47, 49 default
    bool blink = false;
    bool bold = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Cell {
    char32_t character = U' ';
    Pen pen;
    // Colours count in the comparison, so a blank in another background is a different cell.
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  int columns;
  int rows;
  // Each byte is a character of its own (ISO-8859-1) when false.
  bool utf8;
  std::vector<Cell> cells;
  int row = 0;  // 0-based
  int column = 0;
  // Set once the last column has been written: the cursor stays on that column, and further text
  // is a fault until a carriage return, line feed or cursor move clears this.
  bool wrap_pending = false;
  bool cursor_visible = true;
  int cursor_style = 0;  // DECSCUSR: 0-2 block, 3-4 underline
  Pen pen;
  std::vector<std::string> faults;

  // Cells lie row after row, so at 80 columns at(1, 2) is cell 82. The indexes are 0-based and not
  // checked.
  Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * columns + c)]; }
  const Cell& at(int r, int c) const { return cells[static_cast<std::size_t>(r * columns + c)]; }

  // Fills every cell with some other text and colour, as a terminal left by another program.
  void Scribble() {
    // The characters run from '!' to 'z' and the colours never take the default numbers 39 and 49,
    // so no cell looks like a cleared one. Cell 100 gets '+', foreground 33 and background 41.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells[i] = Cell{static_cast<char32_t>(U'!' + i % 90),
                      Pen{31 + static_cast<int>(i % 7), 41 + static_cast<int>(i % 5), i % 3 == 0}};
    }
    row = 7;
    column = 33;
    pen = Pen{35, 42, true};
    cursor_visible = false;
    cursor_style = 6;
  }

  // Nothing of a half-read sequence or character is kept between calls, so each call needs whole
  // ones; a piece cut at the end is a fault.
  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = Escape(bytes, i);
      } else if (byte == '\r') {
        column = 0;
        wrap_pending = false;
        ++i;
      } else if (byte == '\n') {
        if (row + 1 >= rows) Fault("line feed below the last row");
        // There is no scrolling: on the last row the cursor stays there and the cells do not move.
        row = std::min(row + 1, rows - 1);
        wrap_pending = false;
        ++i;
      } else if (byte == '\a') {
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        Fault("control byte " + std::to_string(byte));
        ++i;
      } else {
        i = Text(bytes, i);
      }
    }
  }

 private:
  void Fault(const std::string& what) { faults.push_back(what); }

  void Put(char32_t character) {
    if (wrap_pending) {
      // The character is dropped, so the last column keeps what it had.
      Fault("text written past the last column");
      return;
    }
    at(row, column) = Cell{character, pen};
    if (column + 1 < columns) {
      ++column;
    } else {
      wrap_pending = true;
    }
  }

  std::size_t Text(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (!utf8) {
      Put(lead);
      return i + 1;
    }
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0x80) {
      Fault("stray UTF-8 continuation byte");
      return i + 1;
    }
    if (i + length > bytes.size()) {
      Fault("UTF-8 cut short");
      return bytes.size();
    }
    for (std::size_t k = 1; k < length; ++k) {
      // Each following byte adds six bits: E2 96 88 goes from 2 to 0x96 to 0x2588.
      value = (value << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    Put(value);
    return i + length;
  }

  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      Fault("escape without CSI");
      // Only the escape byte is skipped; the one after it is read again as ordinary input.
      return i + 1;
    }
    std::size_t k = i + 2;
    std::string parameters;
    while (k < bytes.size() && bytes[k] >= 0x30 && bytes[k] <= 0x3F) parameters += bytes[k++];
    std::string intermediates;
    while (k < bytes.size() && bytes[k] >= 0x20 && bytes[k] <= 0x2F) intermediates += bytes[k++];
    if (k >= bytes.size()) {
      Fault("sequence cut short");
      return bytes.size();
    }
    Control(parameters, intermediates, bytes[k]);
    return k + 1;
  }

  // An empty parameter becomes -1, so "1;;5" gives 1, -1, 5 and an empty string gives a single -1.
  // The result is never empty, which lets Control read numbers[0] unchecked.
  static std::vector<int> Numbers(const std::string& parameters) {
    std::vector<int> numbers;
    int value = -1;
    for (const char c : parameters) {
      if (c == ';') {
        numbers.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value) * 10 + (c - '0');
      }
    }
    numbers.push_back(value);
    return numbers;
  }

  void Control(const std::string& parameters, const std::string& intermediates, char final_byte) {
    const std::string name = "\\e[" + parameters + intermediates + final_byte;
    if (parameters == "?25" && intermediates.empty() && (final_byte == 'h' || final_byte == 'l')) {
      cursor_visible = final_byte == 'h';
      return;
    }
    if (!parameters.empty() && parameters[0] == '?') return Fault("unknown " + name);
    const std::vector<int> numbers = Numbers(parameters);
    const auto number = [&numbers](std::size_t index, int fallback) {
      // Missing, empty and zero parameters all take the fallback, so a bare CUP goes to the top
      // left corner.
      return index < numbers.size() && numbers[index] > 0 ? numbers[index] : fallback;
    };
    if (intermediates == " " && final_byte == 'q') {
      cursor_style = numbers[0] < 0 ? 0 : numbers[0];
      return;
    }
    if (!intermediates.empty()) return Fault("unknown " + name);
    switch (final_byte) {
      case 'H': {
        const int r = number(0, 1);
        const int c = number(1, 1);
        if (r > rows || c > columns) Fault("move off the screen " + name);
        row = std::min(r, rows) - 1;
        column = std::min(c, columns) - 1;
        wrap_pending = false;
        return;
      }
      case 'C': {
        const int n = number(0, 1);
        // From column 70 a move of 10 would reach 80: a fault, and the cursor stops at 79.
        if (column + n >= columns) Fault("move off the screen " + name);
        column = std::min(column + n, columns - 1);
        wrap_pending = false;
        return;
      }
      case 'J':
        if (numbers[0] != 2) return Fault("unknown " + name);
        // Clearing paints with the current pen, so the background set before it fills the screen;
        // the cursor stays put.
        for (Cell& cell : cells) cell = Cell{U' ', pen};
        return;
      case 'm':
        // An empty code counts as 0, so a bare "m" resets the pen.
        for (const int code : numbers) Sgr(code < 0 ? 0 : code, name);
        return;
      default:
        Fault("unknown " + name);
    }
  }

  void Sgr(int code, const std::string& name) {
    if (code == 0) {
      pen = Pen{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 5) {
      pen.blink = true;
    } else if (code == 25) {
      pen.blink = false;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
      pen.foreground = code;
    } else if ((code >= 40 && code <= 47) || code == 49) {
      pen.background = code;
    } else {
      Fault("unknown colour code " + std::to_string(code) + " in " + name);
    }
  }
};

}  // namespace orb::testing
