// A faked clock's state that the programs the tests start share. libfaketime (the fixed dates of
// some tests, and scripts/date-sweep) keeps its state in a named semaphore and shared memory made
// by the first process that loads it, and every start of a program takes that semaphore for a
// moment. A program killed in that moment (the kill tests kill at random) would leave it taken,
// and every later start would wait for good; and each top process would make a pair of its own,
// left behind when it is killed. So the test process makes one pair for all it starts, with a
// semaphore that has room for every start: one killed half way holds back no other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orb {
namespace {

class SharedFakeClock : public ::testing::Environment {
 public:
  void SetUp() override {
    Remove();
    // Open to every user: some tests run the program as another user, which would otherwise
    // try to make a pair of its own, and fails where it may not write to /dev/shm.
    const mode_t umask_before = umask(0);
    sem_t* semaphore = sem_open(semaphore_.c_str(), O_CREAT | O_EXCL, 0666, kStarts);
    const int memory = shm_open(memory_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
    umask(umask_before);
    ASSERT_NE(semaphore, SEM_FAILED) << semaphore_;
    sem_close(semaphore);
    ASSERT_GE(memory, 0) << memory_;
    // Larger than the library's record; it starts zeroed, as the library's own does.
    ASSERT_EQ(ftruncate(memory, 4096), 0);
    close(memory);
    setenv("FAKETIME_SHARED", (semaphore_ + " " + memory_).c_str(), 1);
  }
  void TearDown() override { Remove(); }

 private:
  static constexpr unsigned kStarts = 1u << 20;

  void Remove() const {
    sem_unlink(semaphore_.c_str());
    shm_unlink(memory_.c_str());
  }

  const std::string semaphore_ = "/orb-tests-clock-" + std::to_string(getpid());
  const std::string memory_ = "/orb-tests-clock-" + std::to_string(getpid()) + "-state";
};

const ::testing::Environment* const kSharedFakeClock =
    ::testing::AddGlobalTestEnvironment(new SharedFakeClock);

}  // namespace
}  // namespace orb
