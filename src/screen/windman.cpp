#include "screen/windman.h"

#include <algorithm>
#include <string>

namespace orb::screen {

namespace {

// Corners and sides by style 1-5, one string per position.
constexpr std::string_view kTopLeft = "\xDA\xC9\xD6\xD5\xDC";
constexpr std::string_view kTopRight = "\xBF\xBB\xB7\xB8\xDC";
constexpr std::string_view kLeftSide = "\xB3\xBA\xBA\xB3\xDD";
constexpr std::string_view kRightSide = "\xB3\xBA\xBA\xB3\xDE";
constexpr std::string_view kBottomLeft = "\xC0\xC8\xD3\xD4\xDF";
constexpr std::string_view kBottomRight = "\xD9\xBC\xBD\xBE\xDF";

constexpr char kSingleEdge = '\xC4';
constexpr char kDoubleEdge = '\xCD';
constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';
constexpr char kShade = '\xB0';

struct Box {
  int top, left, bottom, right;
  bool operator==(const Box&) const = default;
};

struct Lines {
  std::string top, middle, bottom;
};

Lines BuildLines(int style, int width) {
  const auto line = [width](char first, char fill, char last) {
    std::string text(static_cast<std::size_t>(width) + 2, fill);
    text.front() = first;
    text.back() = last;
    return text;
  };
  if (style < 1 || style > 5) {
    const std::string blank = line(' ', ' ', ' ');
    return {blank, blank, blank};
  }
  const std::size_t at = static_cast<std::size_t>(style - 1);
  const char top_edge = style == 5 ? kLowerHalf : (style % 2 == 1 ? kSingleEdge : kDoubleEdge);
  const char bottom_edge = style == 5 ? kUpperHalf : top_edge;
  return {line(kTopLeft[at], top_edge, kTopRight[at]), line(kLeftSide[at], ' ', kRightSide[at]),
          line(kBottomLeft[at], bottom_edge, kBottomRight[at])};
}

void DrawShadow(const VideoDevice& device, const Window& window, const Box& box) {
  const int shadow = window.shadow;
  const int page = window.page;
  const bool no_wait = window.no_wait;
  if (shadow < 0) {
    const int attribute = shadow == -1 ? 0 : 8;
    if (shadow <= -3) {
      VideoFillAttr(device, box.top, box.right + 2, box.bottom + 1, box.right + 3, attribute, page,
                    no_wait);
      VideoFillAttr(device, box.bottom + 2, box.left + 1, box.bottom + 2, box.right + 3, attribute,
                    page, no_wait);
    } else {
      VideoFillAttr(device, box.top, box.left - 3, box.bottom + 1, box.left - 2, attribute, page,
                    no_wait);
      VideoFillAttr(device, box.bottom + 2, box.left - 3, box.bottom + 2, box.right - 1, attribute,
                    page, no_wait);
    }
  } else if (shadow > 0) {
    const std::string side(2, kShade);
    for (int row = box.top; row <= box.bottom + 1; ++row) {
      VideoWrite(device, side, row, box.left - 3, shadow, page, no_wait);
    }
    const std::string below(static_cast<std::size_t>(box.right - box.left + 3), kShade);
    VideoWrite(device, below, box.bottom + 2, box.left - 3, shadow, page, no_wait);
  }
}

void Draw(const VideoDevice& device, const Window& window, const Box& box) {
  const int width = box.right - box.left + 1;
  // A box narrower than no column at all has no lines to draw; one of no columns is its two
  // corners and sides.
  if (width < 0) return;
  const int attribute = MakeAttr(window.foreground, window.background);
  const int page = window.page;
  const bool no_wait = window.no_wait;
  Lines lines = BuildLines(window.border_style, width);

  // The title sits between "[" and "]" in the window colours; only its text takes the title
  // colour, so it is written a second time over the top line.
  const bool titled = !window.title.empty() && width + 2 >= 4;
  const std::string_view title =
      titled ? window.title.substr(0, static_cast<std::size_t>(width - 2)) : std::string_view{};
  if (titled) lines.top.replace(1, title.size() + 2, "[" + std::string(title) + "]");
  VideoWrite(device, lines.top, box.top - 1, box.left - 1, attribute, page, no_wait);
  if (titled) {
    VideoWrite(device, title, box.top - 1, box.left + 1,
               MakeAttr(window.title_foreground, window.background), page, no_wait);
  }
  for (int row = box.top; row <= box.bottom; ++row) {
    VideoWrite(device, lines.middle, row, box.left - 1, attribute, page, no_wait);
  }
  VideoWrite(device, lines.bottom, box.bottom + 1, box.left - 1, attribute, page, no_wait);

  DrawShadow(device, window, box);
}

}  // namespace

void WindMan(const VideoDevice& device, const Window& window) {
  const Box full{window.top, window.left, window.bottom, window.right};
  if (window.explode == 0) {
    Draw(device, window, full);
    return;
  }

  // Grow from the centre; the longer side takes the larger step so both sides arrive together.
  // With no cell on the shorter side there is no ratio, and both sides grow by one.
  const int w = window.right - window.left + 1;
  const int h = window.bottom - window.top + 1;
  Box box{window.top + h / 2, window.left + w / 2, window.bottom - h / 2, window.right - w / 2};
  int row_step = 1;
  int column_step = 1;
  if (w < h) {
    if (w > 0) row_step = (w / 2 + h) / w;
  } else if (h > 0) {
    column_step = (h / 2 + w) / h;
  }
  row_step = std::max(row_step, 1);
  column_step = std::max(column_step, 1);

  // The start box itself is never drawn; each step draws over the one before.
  do {
    box.top = std::max(box.top - row_step, full.top);
    box.left = std::max(box.left - column_step, full.left);
    box.bottom = std::min(box.bottom + row_step, full.bottom);
    box.right = std::min(box.right + column_step, full.right);
    Draw(device, window, box);
    if (window.explode > 0) RetraceDelay(device, window.explode);
  } while (box != full);
}

}  // namespace orb::screen
