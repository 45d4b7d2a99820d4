// A pipe and a pseudo-terminal for tests of the host's screen and keyboard, closed on exit.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orb::testing {

inline void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

inline void WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) throw std::runtime_error("write to a test channel failed");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Everything that arrives within `quiet_ms` of the last byte.
inline std::string ReadAvailable(int fd, int quiet_ms = 0) {
  std::string bytes;
  char buffer[4096];
  pollfd watch{fd, POLLIN, 0};
  while (poll(&watch, 1, quiet_ms) > 0 && (watch.revents & POLLIN) != 0) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

// What `fd` gives until it holds at least `size` bytes, or `timeout_ms` has passed: for bytes a
// process writes as it stops or ends, which an emulated processor may deliver after the stop
// itself is seen.
inline std::string ReadAtLeast(int fd, std::size_t size, int timeout_ms = 5000) {
  std::string bytes;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[4096];
  while (bytes.size() < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0 || (watch.revents & POLLIN) == 0) {
      break;
    }
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes + ReadAvailable(fd, 20);
}

struct Pipe {
  int read_fd = -1;
  int write_fd = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    read_fd = fds[0];
    write_fd = fds[1];
  }
  ~Pipe() {
    CloseFd(read_fd);
    CloseFd(write_fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// The slave side is the program's terminal; the test types and reads on the master side.
struct Pty {
  int master = -1;
  int slave = -1;
  termios original{};
  Pty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    tcgetattr(slave, &original);
  }
  ~Pty() {
    CloseFd(master);
    CloseFd(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  termios Modes() const {
    termios modes{};
    tcgetattr(slave, &modes);
    return modes;
  }
};

inline bool SameModes(const termios& a, const termios& b) {
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

}  // namespace orb::testing
