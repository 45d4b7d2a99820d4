// The files a run reads and leaves, as tests make and check them: a settings file of five
// fields at their widths, the lines of a log, and the temporary files of a save.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orb::testing {

inline std::string PaddedLine(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text + "\r\n";
}

// The widths of the five settings in file order.
inline constexpr std::size_t kSettingWidths[] = {40, 40, 8, 3, 30};

// The five settings in file order, each padded to its width.
inline std::string SettingsFileOf(const std::string& nodelist, const std::string& destination,
                                  const std::string& name, const std::string& type,
                                  const std::string& options) {
  return PaddedLine(nodelist, 40) + PaddedLine(destination, 40) + PaddedLine(name, 8) +
         PaddedLine(type, 3) + PaddedLine(options, 30);
}

inline std::string SettingsFile(const std::string& nodelist = "D:\\NL\\",
                                const std::string& destination = "D:\\ARC\\",
                                const std::string& options = "") {
  return SettingsFileOf(nodelist, destination, "NODELIST", "ZIP", options);
}

// Five fields at their widths, each ended by CR LF: what the setup form writes.
inline bool IsSettingsFile(const std::string& bytes) {
  std::size_t at = 0;
  for (const std::size_t width : kSettingWidths) {
    at += width;
    if (bytes.size() < at + 2 || bytes.compare(at, 2, "\r\n") != 0) return false;
    at += 2;
  }
  return at == bytes.size();
}

// The lines of a log after `old`, when the log begins with it, every line ended by CR LF and
// holding neither a CR nor a LF of its own; nothing when it does not.
inline std::optional<std::vector<std::string>> LogLinesAfter(const std::string& log,
                                                             const std::string& old = "") {
  if (log.rfind(old, 0) != 0) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = old.size();
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = log.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// The program's temporary files left anywhere under `root`, by relative path.
inline std::vector<std::string> TemporariesUnder(const std::filesystem::path& root) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           root, std::filesystem::directory_options::skip_permission_denied)) {
    if (entry.path().filename().string().rfind(".orb-", 0) == 0) {
      left.push_back(entry.path().lexically_relative(root).string());
    }
  }
  return left;
}

}  // namespace orb::testing
