#include "hosts/posix/directory_listings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "temp_folder.h"

namespace orb {
namespace {

using orb::testing::TempFolder;

// Puts a folder's time an hour back, as for a folder written long before it is searched.
void Settle(const TempFolder& folder, const std::string& relative = "") {
  std::filesystem::last_write_time(
      folder.path() / relative,
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

posix::DirectoryStamp StampOf(const TempFolder& folder, const std::string& relative = "") {
  struct stat status {};
  EXPECT_EQ(stat(folder.Host(relative).c_str(), &status), 0);
  return posix::DirectoryStamp::Of(status);
}

TEST(Listing, FindsTheExactNameElseTheFirstInByteOrderIgnoringCase) {
  struct Case {
    const char* asked;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"data.txt", "data.txt"},  // exact, though "DATA.TXT" comes first in byte order
      {"Data.txt", "Data.txt"},
      {"dAta.TXT", "DATA.TXT"},
      {"DATA.TX", std::nullopt},
      {"data.txt ", std::nullopt},
      // Only a-z fold: "[" and "{" differ by the same bit as "A" and "a".
      {"A[", std::nullopt},
      {"a{", "a{"},
      {"NODELIST.123", std::nullopt},
  };
  TempFolder folder;
  for (const char* name : {"data.txt", "Data.txt", "DATA.TXT", "a{", "nodelist.124"}) {
    folder.Put(name);
  }
  const std::optional<posix::Listing> listing = posix::Listing::Read(folder.Host());
  ASSERT_TRUE(listing);
  for (const Case& c : cases) {
    const std::optional<std::string_view> found = listing->Find(c.asked);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.found) << c.asked;
  }
  EXPECT_FALSE(posix::Listing::Read(folder.Host("missing")));
}

// Many names that share their spelling in groups, so that the index has long runs of slots.
TEST(Listing, AgreesWithAScanOfTheFolder) {
  TempFolder folder;
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    std::string name = "n" + std::to_string(i % 200) + ".x";
    // Spell the same name in up to three ways, by the bits of i.
    for (std::size_t at = 0; at < name.size(); ++at) {
      if ((i / 200) & (1 << (at % 2))) {
        name[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[at])));
      }
    }
    names.push_back(name);
    folder.Put(name);
  }
  const std::optional<posix::Listing> listing = posix::Listing::Read(folder.Host());
  ASSERT_TRUE(listing);
  for (int i = 0; i < 220; ++i) {
    const std::string asked = "N" + std::to_string(i) + ".X";
    std::optional<std::string> first;
    for (const std::string& name : names) {
      if (dos::EqualsIgnoringCase(name, asked) && (!first || name < *first)) first = name;
    }
    const std::optional<std::string_view> found = listing->Find(asked);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, first) << asked;
  }
}

TEST(DirectoryListings, ReadsASettledFolderOnceForAWholeSearch) {
  TempFolder folder;
  folder.Put("nodelist.100");
  Settle(folder);
  posix::DirectoryListings listings;
  const posix::DirectoryStamp stamp = StampOf(folder);
  for (int day = 366; day >= 1; --day) {
    const std::string asked = "NODELIST." + std::to_string(day);
    const std::optional<std::string> found = listings.Find(folder.Host(), stamp, asked);
    EXPECT_EQ(found.has_value(), day == 100) << asked;
  }
  EXPECT_EQ(listings.reads(), 1u);
}

// A change within the same tick as the one before leaves the stamp as it was: a listing of a
// folder changed in the last seconds must not be trusted, whatever its stamp says.
TEST(DirectoryListings, ReadsAFolderChangedInTheLastSecondsAtEveryLookup) {
  TempFolder folder;
  folder.Put("nodelist.100");
  const posix::DirectoryStamp stamp = StampOf(folder);  // just written
  posix::DirectoryListings listings;
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "NODELIST.101"));
  folder.Put("nodelist.101");
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.101"), "nodelist.101");
  EXPECT_EQ(listings.reads(), 2u);
}

// The tick is two seconds, as on FAT: a folder whose stamp is a second and a half old may still
// change without a new one, so its listing is read again, and a name that came is found.
TEST(DirectoryListings, AFolderChangedWithinTwoSecondsIsNotTrustedByItsStamp) {
  TempFolder folder;
  folder.Put("nodelist.100");
  posix::DirectoryStamp stamp = StampOf(folder);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  stamp.modified = {now.tv_sec - 2, now.tv_nsec + 500'000'000};
  if (stamp.modified.tv_nsec >= 1'000'000'000) {
    stamp.modified.tv_nsec -= 1'000'000'000;
    ++stamp.modified.tv_sec;
  }
  posix::DirectoryListings listings(4, 512 << 10, false);
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "NODELIST.101"));
  folder.Put("nodelist.101");
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.101"), "nodelist.101");
  EXPECT_EQ(listings.reads(), 2u);
}

// Whether the host reports the changes of a folder here: watches are made only where it does.
bool Watchable(const TempFolder& folder) {
  posix::FolderWatches watches;
  const int fd = open(folder.Host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int watch = watches.Watch(fd);
  close(fd);
  return watch >= 0;
}

// A folder that changed in the last moments is watched from before it is read: its listing is
// reused while nothing is reported, however many names are looked up. Where no watch can be made
// it is read at every lookup, as before.
TEST(DirectoryListings, AWatchedFolderIsReadOnceWhileNothingIsReported) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    TempFolder folder;
    if (watched && !Watchable(folder)) GTEST_SKIP() << "the host reports no changes here";
    folder.Put("nodelist.100");
    const posix::DirectoryStamp stamp = StampOf(folder);  // just written
    posix::DirectoryListings listings(4, 512 << 10, watched);
    for (int day = 366; day >= 1; --day) {
      const std::string asked = "NODELIST." + std::to_string(day);
      EXPECT_EQ(listings.Find(folder.Host(), stamp, asked).has_value(), day == 100) << asked;
    }
    EXPECT_EQ(listings.reads(), watched ? 1u : 366u);
  }
}

// Each change between two lookups in a just-changed folder is seen at the next, though the stamp
// the lookup is given is the old one: the watch tells, or, unwatched, the folder is read again.
TEST(DirectoryListings, AChangeInAWatchedFolderIsSeenAtTheNextLookup) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> change;
    const char* asked;
    std::optional<std::string> before;
    std::optional<std::string> after;
  };
  namespace fs = std::filesystem;
  const Case cases[] = {
      {"arrives", [](const TempFolder& f) { f.Put("NODELIST.101"); }, "NODELIST.101", std::nullopt,
       "NODELIST.101"},
      {"arrives in lower case", [](const TempFolder& f) { f.Put("nodelist.101"); }, "NODELIST.101",
       std::nullopt, "nodelist.101"},
      {"renamed to it",
       [](const TempFolder& f) { fs::rename(f.path() / "other", f.path() / "Nodelist.101"); },
       "NODELIST.101", std::nullopt, "Nodelist.101"},
      {"renamed away",
       [](const TempFolder& f) { fs::rename(f.path() / "nodelist.100", f.path() / "x"); },
       "NODELIST.100", "nodelist.100", std::nullopt},
      {"removed", [](const TempFolder& f) { fs::remove(f.path() / "nodelist.100"); },
       "NODELIST.100", "nodelist.100", std::nullopt},
      {"a lower spelling beside it", [](const TempFolder& f) { f.Put("NodeList.100"); },
       "NODELIST.100", "nodelist.100", "NodeList.100"},
  };
  for (const bool watched : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (watched ? ", watched" : ", unwatched"));
      TempFolder folder;
      if (watched && !Watchable(folder)) GTEST_SKIP() << "the host reports no changes here";
      folder.Put("nodelist.100");
      folder.Put("other");
      const posix::DirectoryStamp stamp = StampOf(folder);  // just written
      posix::DirectoryListings listings(4, 512 << 10, watched);
      EXPECT_EQ(listings.Find(folder.Host(), stamp, c.asked), c.before);
      EXPECT_EQ(listings.Find(folder.Host(), stamp, c.asked), c.before);
      c.change(folder);
      EXPECT_EQ(listings.Find(folder.Host(), stamp, c.asked), c.after);
      EXPECT_EQ(listings.Find(folder.Host(), stamp, c.asked), c.after);
    }
  }
}

TEST(DirectoryListings, ReadsAgainWhenTheStampChanges) {
  TempFolder folder;
  folder.PutDirectory("nl");
  Settle(folder, "nl");
  posix::DirectoryStamp stamp = StampOf(folder, "nl");
  const auto changed = [&](auto change) {
    posix::DirectoryStamp other = stamp;
    change(other);
    return other;
  };
  const posix::DirectoryStamp others[] = {
      changed([](posix::DirectoryStamp& s) { ++s.modified.tv_nsec; }),
      changed([](posix::DirectoryStamp& s) { ++s.changed.tv_nsec; }),
      changed([](posix::DirectoryStamp& s) { ++s.size; }),
      changed([](posix::DirectoryStamp& s) { ++s.inode; }),
      changed([](posix::DirectoryStamp& s) { ++s.device; }),
  };
  posix::DirectoryListings listings;
  std::size_t reads = 0;
  for (const posix::DirectoryStamp& other : others) {
    SCOPED_TRACE(reads);
    listings.Find(folder.Host("nl"), stamp, "X");
    EXPECT_EQ(listings.reads(), ++reads);
    listings.Find(folder.Host("nl"), stamp, "Y");
    EXPECT_EQ(listings.reads(), reads);
    listings.Find(folder.Host("nl"), other, "X");
    EXPECT_EQ(listings.reads(), ++reads);
    listings.Forget();
  }
}

TEST(DirectoryListings, KeepsAFewFoldersOfBoundedSize) {
  TempFolder folder;
  for (const char* name : {"a", "b", "c", "big", "huge"}) {
    folder.Put(std::string(name) + "/file.txt");
    Settle(folder, name);
  }
  // The names of "big" take more than 1024 bytes and their hashes less; those of "huge" more.
  for (int i = 0; i < 100; ++i) folder.Put("big/file" + std::to_string(i));
  for (int i = 0; i < 300; ++i) folder.Put("huge/file" + std::to_string(i));
  Settle(folder, "big");
  Settle(folder, "huge");
  posix::DirectoryListings listings(2, 1024);
  const auto find = [&](const char* name) {
    return listings.Find(folder.Host(name), StampOf(folder, name), "FILE.TXT");
  };
  struct Step {
    const char* folder;
    std::size_t reads;  // after the lookup
  };
  const Step steps[] = {{"a", 1},
                        {"b", 2},
                        {"a", 2},
                        {"c", 3},
                        {"a", 3},
                        {"b", 4},  // the least recently used went
                        // kept by the hashes of its names: read once, then the spellings of a
                        // name it may hold are tried; it took the place of "a"
                        {"big", 5},
                        {"big", 5},
                        {"a", 6},
                        // too large even so: read once, then looked up by its spellings; it
                        // takes the place of none
                        {"huge", 7},
                        {"huge", 7},
                        {"big", 7},
                        {"a", 7}};
  for (const Step& step : steps) {
    EXPECT_EQ(find(step.folder), "file.txt") << step.folder;
    EXPECT_EQ(listings.reads(), step.reads) << step.folder;
  }
}

// A listing kept by the hashes of its names says of every name it holds in some spelling that
// it may be there, and of the names it lacks that they are not, however it was changed since.
TEST(Listing, ACompactListingNeverLosesANameItHolds) {
  TempFolder folder;
  for (int i = 0; i < 300; ++i) folder.Put("n" + std::to_string(i) + ".x");
  std::optional<posix::Listing> listing = posix::Listing::Read(folder.Host(), 2048);
  ASSERT_TRUE(listing);
  ASSERT_TRUE(listing->compact());
  ASSERT_FALSE(listing->overflowed());
  EXPECT_LT(listing->Bytes(), 300u * 8);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) {
      const std::string name = (i % 3 == 0 ? "N" : "n") + std::to_string(i) + ".x";
      if ((i + round) % 4 == 0) {
        if (std::filesystem::remove(folder.path() / name)) listing->Remove(name);
      } else if (!std::filesystem::exists(folder.path() / name)) {
        folder.Put(name);
        ASSERT_TRUE(listing->Add(name));
      }
    }
    const std::optional<posix::Listing> fresh = posix::Listing::Read(folder.Host());
    ASSERT_TRUE(fresh);
    for (int i = 0; i < 400; ++i) {
      const std::string asked = "N" + std::to_string(i) + ".X";
      SCOPED_TRACE(asked);
      EXPECT_EQ(listing->MayHold(asked), fresh->Find(asked).has_value());
      EXPECT_FALSE(listing->Find(asked));
    }
  }
  // Too large even by hashes: it tells nothing, and so may hold anything.
  const std::optional<posix::Listing> overflowed = posix::Listing::Read(folder.Host(), 64);
  ASSERT_TRUE(overflowed);
  EXPECT_TRUE(overflowed->overflowed());
  EXPECT_TRUE(overflowed->MayHold("NONE.X"));
}

// A folder kept by the hashes of its names, and one too large even for that, give the answers
// of a folder kept by name: the exact name, else the first spelling in byte order, whether it is
// found by trying spellings or, for a name of many letters, by reading through the folder.
TEST(DirectoryListings, ALargeFolderGivesTheSameAnswers) {
  TempFolder folder;
  for (int i = 0; i < 300; ++i) folder.Put("f" + std::to_string(i) + ".dat");
  for (const char* name :
       {"abcdefghijklmnop.txt", "ABCDEFGHIJKLMNOP.txt", "NodeList.Z23", "nodelist.z23", "x1y2"}) {
    folder.Put(name);
  }
  Settle(folder);
  struct Case {
    const char* asked;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"abcdefghijklmnop.txt", "abcdefghijklmnop.txt"},
      {"ABCDEFGHIJKLMNOP.TXT", "ABCDEFGHIJKLMNOP.txt"},
      {"abcdefghijklmnoP.TXT", "ABCDEFGHIJKLMNOP.txt"},
      {"NODELIST.Z23", "NodeList.Z23"},
      {"nodelist.z23", "nodelist.z23"},
      {"X1Y2", "x1y2"},
      {"NODELIST.123", std::nullopt},
      {"ABCDEFGHIJKLMNOQ.TXT", std::nullopt},
  };
  // 4,096 bytes keep the hashes of these names; 256 do not.
  for (const std::size_t max_bytes : {std::size_t{4096}, std::size_t{256}}) {
    SCOPED_TRACE(max_bytes);
    posix::DirectoryListings listings(2, max_bytes);
    const posix::DirectoryStamp stamp = StampOf(folder);
    for (const Case& c : cases) {
      EXPECT_EQ(listings.Find(folder.Host(), stamp, c.asked), c.found) << c.asked;
    }
  }
}

// Names taken out and put back many times over, past the growth of the index: the listing
// answers as a fresh read of the same folder would.
TEST(Listing, FollowsAddedAndRemovedNamesAsAFreshRead) {
  TempFolder folder;
  for (int i = 0; i < 20; ++i) folder.Put("n" + std::to_string(i) + ".x");
  std::optional<posix::Listing> listing = posix::Listing::Read(folder.Host());
  ASSERT_TRUE(listing);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) {
      const std::string name = (i % 3 == 0 ? "N" : "n") + std::to_string(i) + ".x";
      if ((i + round) % 4 == 0) {
        std::filesystem::remove(folder.path() / name);
        listing->Remove(name);
      } else {
        folder.Put(name);
        ASSERT_TRUE(listing->Add(name));
        ASSERT_TRUE(listing->Add(name));  // once only, however often it is told
      }
    }
    const std::optional<posix::Listing> fresh = posix::Listing::Read(folder.Host());
    ASSERT_TRUE(fresh);
    for (int i = 0; i < 210; ++i) {
      const std::string asked = "N" + std::to_string(i) + ".X";
      SCOPED_TRACE(asked);
      EXPECT_EQ(listing->FindAll(asked), fresh->FindAll(asked));
      EXPECT_EQ(listing->Find(asked), fresh->Find(asked));
    }
  }
}

// A change within the tick of the one before it may leave the folder's stamp as it was (a rename
// keeps a folder's size too): the listing follows our own change all the same.
TEST(DirectoryListings, FollowsOurOwnChangeThatLeftTheStampAsItWas) {
  TempFolder folder;
  for (const char* name : {"nodelist.101", "other"}) folder.Put(name);
  Settle(folder);
  posix::DirectoryListings listings;
  const posix::DirectoryStamp stamp = StampOf(folder);
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "NODELIST.103"));
  std::filesystem::rename(folder.path() / "other", folder.path() / "Nodelist.103");
  listings.Changed(stamp, stamp, "other", "Nodelist.103");
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.103"), "Nodelist.103");
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "OTHER"));
  EXPECT_EQ(listings.reads(), 1u);
}

// Our own deletions, creations and renames in a folder: the listing follows each of them, and
// the folder is read once however recent its changes.
TEST(DirectoryListings, FollowsOurOwnChangesWithoutReadingAgain) {
  TempFolder folder;
  for (const char* name : {"nodelist.101", "nodelist.102", "other"}) folder.Put(name);
  Settle(folder);
  posix::DirectoryListings listings;
  posix::DirectoryStamp stamp = StampOf(folder);
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "NODELIST.100"));
  const auto change = [&](auto act, std::string_view removed, std::string_view added) {
    act();
    const posix::DirectoryStamp after = StampOf(folder);
    listings.Changed(stamp, after, removed, added);
    stamp = after;
  };
  change([&] { std::filesystem::remove(folder.path() / "nodelist.101"); }, "nodelist.101", "");
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "NODELIST.101"));
  change([&] { folder.Put("NodeList.100"); }, "", "NodeList.100");
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.100"), "NodeList.100");
  change([&] { std::filesystem::rename(folder.path() / "other", folder.path() / "Nodelist.103"); },
         "other", "Nodelist.103");
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.103"), "Nodelist.103");
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "OTHER"));
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.102"), "nodelist.102");
  EXPECT_EQ(listings.reads(), 1u);

  // Dropped and read again just after our own change: still kept, the change being ours.
  listings.Forget();
  EXPECT_EQ(listings.Find(folder.Host(), stamp, "NODELIST.103"), "Nodelist.103");
  EXPECT_FALSE(listings.Find(folder.Host(), stamp, "NODELIST.104"));
  EXPECT_EQ(listings.reads(), 2u);
}

// Another program's changes are never taken for ours: the listing is dropped when the folder had
// changed before our own change, and an exact name that arrives or goes in the same tick as our
// change (the stamp unchanged) is still seen as the host has it.
TEST(DirectoryListings, ChangesOfOthersAreSeenAroundOurOwn) {
  TempFolder folder;
  for (const char* name : {"nodelist.101", "nodelist.105"}) folder.Put(name);
  Settle(folder);
  posix::DirectoryListings listings;
  const posix::DirectoryStamp read = StampOf(folder);
  EXPECT_FALSE(listings.Find(folder.Host(), read, "NODELIST.100"));

  std::filesystem::remove(folder.path() / "nodelist.101");
  const posix::DirectoryStamp ours = StampOf(folder);
  listings.Changed(read, ours, "nodelist.101", "");
  // As if in the same tick as ours: told with the stamp of ours.
  folder.Put("NODELIST.100");
  EXPECT_EQ(listings.Find(folder.Host(), ours, "NODELIST.100"), "NODELIST.100");
  EXPECT_EQ(listings.reads(), 1u);
  std::filesystem::remove(folder.path() / "nodelist.105");
  EXPECT_FALSE(listings.Find(folder.Host(), ours, "nodelist.105"));
  EXPECT_EQ(listings.reads(), 2u);

  // Another program changed the folder after it was read and before our own change: the
  // listing is not edited but dropped.
  Settle(folder);
  const posix::DirectoryStamp settled = StampOf(folder);
  EXPECT_FALSE(listings.Find(folder.Host(), settled, "NODELIST.103"));
  EXPECT_EQ(listings.reads(), 3u);
  folder.Put("nodelist.103");  // theirs, untold
  const posix::DirectoryStamp before = StampOf(folder);
  folder.Put("nodelist.104");  // ours
  const posix::DirectoryStamp after = StampOf(folder);
  listings.Changed(before, after, "", "nodelist.104");
  EXPECT_EQ(listings.Find(folder.Host(), after, "NODELIST.103"), "nodelist.103");
  EXPECT_EQ(listings.Find(folder.Host(), after, "NODELIST.104"), "nodelist.104");
  EXPECT_EQ(listings.reads(), 4u);
}

}  // namespace
}  // namespace orb
