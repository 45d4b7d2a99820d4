/*
 * Turns the packed runs of a file into a Huffman-coded entry and back. BuildTree makes both the
 * nodes to store and the code of each symbol, and SqueezedSize and Squeeze share it, so the size
 * foretold for a content's counts is the size written. Squeeze goes through PackRuns twice, first
 * to count and then to code. Unsqueeze checks the nodes before it follows one, then feeds the
 * decoded bytes to a RunUnpacker.
 */
#include "archivers/arc_squeeze.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "archivers/arc_runs.h"
#include "formats/little_endian.h"

namespace orb::archivers {

namespace {

constexpr int kEndSymbol = 256;
constexpr int kSymbols = 257;
constexpr std::size_t kHeaderSize = 2;
constexpr std::size_t kNodeSize = 4;

// A tree as the entry holds it, and each symbol's code (its bits from the root, the first in
// the lowest bit) and length.
struct Tree {
  std::vector<std::array<std::int16_t, 2>> nodes;
  std::array<std::uint64_t, kSymbols> codes{};
  std::array<int, kSymbols> lengths{};
};

// Joins the two lightest nodes until one is left. Equal weights are ordered by number, so the same
// counts give the same tree each time. The end symbol has weight 1, so the queue is never empty.
Tree BuildTree(const ByteCounts& counts) {
  // Nodes while building: leaves are the symbols, then the joined nodes in the order made.
  struct Built {
    int children[2];
  };
  std::vector<Built> joined;
  using Weighted = std::pair<std::uint64_t, int>;  // weight; symbol, or kSymbols + joined index
  std::priority_queue<Weighted, std::vector<Weighted>, std::greater<>> queue;
  for (int symbol = 0; symbol < 256; ++symbol) {
    if (counts[static_cast<std::size_t>(symbol)] > 0) {
      queue.emplace(counts[static_cast<std::size_t>(symbol)], symbol);
    }
  }
  queue.emplace(1, kEndSymbol);
  while (queue.size() > 1) {
    const Weighted low = queue.top();
    queue.pop();
    const Weighted high = queue.top();
    queue.pop();
    joined.push_back({{low.second, high.second}});
    // Joined nodes are numbered after the symbols: the first is 257, which tells them from leaves.
    queue.emplace(low.first + high.first, kSymbols + static_cast<int>(joined.size()) - 1);
  }
  Tree tree;
  if (joined.empty()) {
    // The end symbol alone: the reader's node 0 leads to it either way.
    tree.lengths[kEndSymbol] = 1;
    return tree;
  }
  // Numbered from the root down, breadth first, so that the root is node 0.
  std::vector<int> order = {static_cast<int>(joined.size()) - 1};
  std::vector<int> number(joined.size(), 0);
  for (std::size_t at = 0; at < order.size(); ++at) {
    number[static_cast<std::size_t>(order[at])] = static_cast<int>(at);
    for (const int child : joined[static_cast<std::size_t>(order[at])].children) {
      if (child >= kSymbols) order.push_back(child - kSymbols);
    }
  }
  tree.nodes.resize(order.size());
  std::vector<std::pair<std::uint64_t, int>> paths(order.size());  // code and length to a node
  // A parent comes before its children in `order`, so its path is complete by the time it is read
  // here.
  for (std::size_t at = 0; at < order.size(); ++at) {
    const Built& node = joined[static_cast<std::size_t>(order[at])];
    for (int side = 0; side < 2; ++side) {
      const int child = node.children[side];
      // The side taken at depth n becomes bit n: right, left, right gives 1, then 1, then 5, with
      // length 3.
      const std::uint64_t code =
          paths[at].first | (std::uint64_t{1} * static_cast<unsigned>(side) << paths[at].second);
      const int length = paths[at].second + 1;
      if (child >= kSymbols) {
        const int index = number[static_cast<std::size_t>(child - kSymbols)];
        tree.nodes[at][static_cast<std::size_t>(side)] = static_cast<std::int16_t>(index);
        paths[static_cast<std::size_t>(index)] = {code, length};
      } else {
        // Leaves are negative so that they never look like a node: byte 0 is -1, the end symbol
        // -257.
        tree.nodes[at][static_cast<std::size_t>(side)] = static_cast<std::int16_t>(-1 - child);
        tree.codes[static_cast<std::size_t>(child)] = code;
        tree.lengths[static_cast<std::size_t>(child)] = length;
      }
    }
  }
  return tree;
}

// Gathers bits from the lowest up and appends each full byte to a string it does not own. Up to
// seven bits stay in `byte_` until Flush, so the last Put must be followed by one.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Put(std::uint64_t code, int length) {
    for (int bit = 0; bit < length; ++bit) {
      if (((code >> bit) & 1U) != 0) byte_ |= static_cast<unsigned char>(1U << used_);
      if (++used_ == 8) Flush();
    }
  }
  void Flush() {
    if (used_ == 0) return;
    out_ += static_cast<char>(byte_);
    byte_ = 0;
    used_ = 0;
  }

 private:
  std::string& out_;
  unsigned char byte_ = 0;
  int used_ = 0;
};

}  // namespace

ByteCounts CountPackedBytes(std::string_view content) {
  ByteCounts counts{};
  PackRuns(content, [&](unsigned char c) { ++counts[c]; });
  return counts;
}

// Adds up header, nodes and code bits without coding anything. One byte value counted 3 times
// makes one node and codes of 1 bit: 2 + 4 + (4 + 7) / 8 = 7 bytes.
std::uint64_t SqueezedSize(const ByteCounts& counts) {
  const Tree tree = BuildTree(counts);
  std::uint64_t bits = static_cast<std::uint64_t>(tree.lengths[kEndSymbol]);
  for (std::size_t symbol = 0; symbol < 256; ++symbol) {
    bits += counts[symbol] * static_cast<std::uint64_t>(tree.lengths[symbol]);
  }
  return kHeaderSize + kNodeSize * tree.nodes.size() + (bits + 7) / 8;
}

std::string Squeeze(std::string_view content) {
  const Tree tree = BuildTree(CountPackedBytes(content));
  std::string out;
  formats::PutLittle16(out, static_cast<std::uint16_t>(tree.nodes.size()));
  for (const auto& node : tree.nodes) {
    for (const std::int16_t child : node)
      formats::PutLittle16(out, static_cast<std::uint16_t>(child));
  }
  BitWriter bits(out);
  // The bytes must be those that were counted: one with a count of zero has length 0 and would
  // leave no bits.
  PackRuns(content, [&](unsigned char c) { bits.Put(tree.codes[c], tree.lengths[c]); });
  bits.Put(tree.codes[kEndSymbol], tree.lengths[kEndSymbol]);
  bits.Flush();
  return out;
}

bool Unsqueeze(StretchReader& data, UnpackedBytes& out) {
  std::array<unsigned char, kNodeSize> field{};
  if (data.Read(field.data(), kHeaderSize) != kHeaderSize) return false;
  const std::size_t count = static_cast<std::size_t>(field[0] | (field[1] << 8));
  // 257 leaves are joined by 256 nodes at most, so a higher count cannot be a real tree.
  if (count >= kSymbols) return false;
  // With a count of 0 there is still a node 0, both sides of which lead to the end symbol.
  std::vector<std::array<int, 2>> nodes(std::max<std::size_t>(count, 1),
                                        {-1 - kEndSymbol, -1 - kEndSymbol});
  for (std::size_t node = 0; node < count; ++node) {
    if (data.Read(field.data(), kNodeSize) != kNodeSize) return false;
    for (std::size_t side = 0; side < 2; ++side) {
      const auto child = static_cast<std::int16_t>(
          static_cast<std::uint16_t>(field[2 * side] | (field[2 * side + 1] << 8)));
      // Keeps each step of the walk below inside `nodes`. A child may still point back up the
      // tree, but every step uses up a bit, so the walk ends with the data.
      if (child >= static_cast<int>(count) || child < -1 - kEndSymbol) return false;
      nodes[node][side] = child;
    }
  }
  RunUnpacker unpacker(out);
  // Kept from byte to byte, since a code may cross the boundary.
  int node = 0;
  unsigned char byte = 0;
  while (data.Read(&byte, 1) == 1) {
    for (int bit = 0; bit < 8; ++bit) {
      node = nodes[static_cast<std::size_t>(node)][(static_cast<unsigned>(byte) >> bit) & 1U];
      if (node >= 0) continue;
      const int symbol = -1 - node;
      if (symbol == kEndSymbol) return true;
      if (!unpacker.Put(static_cast<unsigned char>(symbol))) return false;
      node = 0;
    }
  }
  // Bytes that end before the end symbol end the file, as arc reads them.
  return true;
}

std::optional<std::string> Unsqueeze(std::string_view data, std::size_t limit) {
  StringSource source(data);
  StretchReader input(source, 0, data.size());
  std::string out;
  UnpackedBytes unpacked(limit, &out);
  if (!Unsqueeze(input, unpacked)) return std::nullopt;
  unpacked.Flush();
  return out;
}

}  // namespace orb::archivers
