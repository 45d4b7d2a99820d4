// A program in a real terminal: a private tmux server with one 80 x 25 window, keys typed into
// it and the screen read back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_state.h"

namespace orb::testing {

inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// `command` for a pane, followed by its exit status written to `status_file` by the pane's shell,
// whole once the file is there (written under another name and renamed), for WaitForFile: tmux
// may never say that a pane is dead whose terminal ended before its process (wine's helpers can
// make it so). The `\\$?` reaches the pane's shell unexpanded.
inline std::string RecordingStatus(const std::string& command,
                                   const std::filesystem::path& status_file) {
  const std::string file = "'" + status_file.string() + "'";
  const std::string part = "'" + status_file.string() + ".new'";
  return "(" + command + "); echo \\$? >" + part + " && mv " + part + " " + file;
}

class TmuxSession {
 public:
  // Starts `command` (run by sh) in a new window; the pane stays after it ends. The window
  // starts with a command that waits, so that the pane is kept before `command` starts: a
  // command that ends at once would otherwise take its window with it.
  explicit TmuxSession(const std::string& command)
      : tmux_("tmux -L orb-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_) +
              " -f /dev/null") {
    std::system((tmux_ + " new-session -d -x 80 -y 25 -s t cat").c_str());
    std::system((tmux_ + " set-option -t t remain-on-exit on >/dev/null").c_str());
    std::system((tmux_ + " respawn-pane -k -t t \"" + command + "\"").c_str());
  }
  ~TmuxSession() { std::system((tmux_ + " kill-server >/dev/null 2>&1").c_str()); }

  static bool Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // Keys as tmux names them: "Enter", "Escape", "Up", or literal text with `literal`.
  void Keys(const std::string& keys, bool literal = false) {
    std::system(
        (tmux_ + " send-keys -t t " + (literal ? "-l -- " : "") + "'" + keys + "'").c_str());
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const std::string text = Capture(tmux_ + " capture-pane -p -t t");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(text.substr(start, end - start));
    }
    return rows;
  }
  // The name of the program in the pane's foreground ("sh", "orb", "sleep").
  std::string ForegroundCommand() {
    const std::string name = Capture(tmux_ + " display-message -p -t t '#{pane_current_command}'");
    return name.substr(0, name.find('\n'));
  }
  // The screen with its colours as escape sequences.
  std::string Styled() { return Capture(tmux_ + " capture-pane -p -e -t t"); }
  std::pair<int, int> Cursor() {
    const std::string at = Capture(tmux_ + " display-message -p -t t '#{cursor_x} #{cursor_y}'");
    int x = -1;
    int y = -1;
    std::sscanf(at.c_str(), "%d %d", &x, &y);
    return {x, y};
  }
  // The window's size, as when the operator drags the terminal's corner.
  void Resize(int columns, int rows) {
    std::system((tmux_ + " resize-window -t t -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows))
                    .c_str());
  }
  bool Ended() { return Capture(tmux_ + " display-message -p -t t '#{pane_dead}'") == "1\n"; }
  // Waits until the pane's command has ended (or `timeout` passes); true when it has.
  bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!Ended()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // Waits until a row holds `text` (or `timeout` passes); true when it does.
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      for (const auto& row : Rows()) {
        if (row.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the screen is `rows` (or `timeout` passes); true when it is.
  bool WaitForRows(const std::vector<std::string>& rows,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (Rows() != rows) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Waits until the pane's terminal is `columns` x `rows` and the programs in it have taken the
  // signal of the change (tmux may hold a resize back a while before the terminal gets it).
  bool WaitForTerminalSize(int columns, int rows,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const std::string tty = Line(Capture(tmux_ + " display-message -p -t t '#{pane_tty}'"));
    const std::string shell = Line(Capture(tmux_ + " display-message -p -t t '#{pane_pid}'"));
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (TerminalSize(tty) == std::pair{columns, rows} && !ResizePending(shell)) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits until the pane's terminal gives raw keys (no canonical lines, no echo): the program in
  // it reads keys now, so a key sent is not held in a line or flushed by the change of modes.
  bool WaitForRawKeys(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const std::string tty = Line(Capture(tmux_ + " display-message -p -t t '#{pane_tty}'"));
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      termios modes{};
      const bool raw =
          fd >= 0 && tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
      if (fd >= 0) close(fd);
      if (raw) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::string Dump() {
    std::string dump;
    for (const auto& row : Rows()) dump += "|" + row + "\n";
    return dump;
  }

 private:
  static std::string Line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  static std::pair<int, int> TerminalSize(const std::string& tty) {
    winsize size{};
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {-1, -1};
    const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0;
    close(fd);
    if (!known) return {-1, -1};
    return {size.ws_col, size.ws_row};
  }
  // True while a process of the terminal's foreground group (that of the pane's shell) has
  // SIGWINCH pending: the terminal has changed size and the program has not yet seen it.
  static bool ResizePending(const std::string& shell) {
    const std::vector<std::string> shell_stat = StatFields("/proc/" + shell);
    if (shell_stat.size() < 6) return false;
    const std::string& foreground = shell_stat[5];
    const unsigned long long bit = 1ULL << (SIGWINCH - 1);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::vector<std::string> stat = StatFields("/proc/" + pid);
      if (stat.size() < 3 || stat[2] != foreground) continue;
      std::istringstream status(ProcFile("/proc/" + pid + "/status"));
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
          if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
        }
      }
    }
    return false;
  }

  static inline int count_ = 0;
  std::string tmux_;
};

}  // namespace orb::testing
