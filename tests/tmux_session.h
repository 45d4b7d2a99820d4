// A program in a real terminal: a private tmux server with one 80 x 25 window, keys typed into
// it and the screen read back.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
  std::string Dump() {
    std::string dump;
    for (const auto& row : Rows()) dump += "|" + row + "\n";
    return dump;
  }

 private:
  static inline int count_ = 0;
  std::string tmux_;
};

}  // namespace orb::testing
