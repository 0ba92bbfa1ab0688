#include "app/stateFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/filesystem.h"

using Bytes = std::vector<unsigned char>;

namespace {

// A fresh folder per test, removed afterwards.
class StateFileDir : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zuno_state_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  std::string at(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const Bytes& b) const {
    std::ofstream(at(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  Bytes get(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir;
};

} // namespace

TEST(StateFileCodec, RollsThatLookLikeControlBytesRoundTrip) {
  const std::vector<int> rolls = {0, 10, 13, 26, 36};
  const Bytes bytes = encodeRolls(rolls);
  EXPECT_EQ(bytes, (Bytes{0x00, 0x0A, 0x0D, 0x1A, 0x24}));
  DecodedRolls back = decodeRolls(bytes);
  EXPECT_EQ(back.rolls, rolls);
  EXPECT_FALSE(back.hadInvalid);
}

TEST(StateFileCodec, BytesThatAreNotRollsAreSkipped) {
  struct Case {
    Bytes in;
    std::vector<int> rolls;
    bool invalid;
  } cases[] = {
      {{}, {}, false},
      {{0x25}, {}, true},                             // 37
      {{0x05, 0x80, 0x11, 0xFF, 0x24}, {5, 17, 36}, true}, // -128, -1
      {{0x7F, 0x00}, {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    DecodedRolls d = decodeRolls(c.in);
    EXPECT_EQ(d.rolls, c.rolls);
    EXPECT_EQ(d.hadInvalid, c.invalid);
  }
}

TEST(HistoryColumn, NewestFirstOneLineEach) {
  EXPECT_EQ(historyHtml({}), "<b>");
  EXPECT_EQ(historyHtml({5, 17, 0}),
            "<b><font face=Arial>0</font><br><font face=Arial>17</font><br>"
            "<font face=Arial>5</font><br>");
}

TEST_F(StateFileDir, SaveThenLoadGivesTheSameRolls) {
  std::vector<int> rolls;
  for (int i = 0; i < 30; ++i) rolls.push_back((i * 17 + 5) % 37);
  ASSERT_TRUE(saveStateFile(at("zuno.val"), rolls));
  EXPECT_EQ(get("zuno.val").size(), 30u);
  EXPECT_FALSE(fileExits(at("zuno.val.tmp")));

  std::vector<int> loaded;
  EXPECT_TRUE(loadStateFile(at("zuno.val"), loaded));
  EXPECT_EQ(loaded, rolls);
}

TEST_F(StateFileDir, EmptyFileLoadsNothingAndMayBeRewritten) {
  put("zuno.val", {});
  std::vector<int> loaded;
  EXPECT_TRUE(loadStateFile(at("zuno.val"), loaded));
  EXPECT_TRUE(loaded.empty());
  ASSERT_TRUE(saveStateFile(at("zuno.val"), loaded));
  EXPECT_TRUE(get("zuno.val").empty());
}

TEST_F(StateFileDir, OddBytesAreKeptAsideBeforeTheyAreDropped) {
  const Bytes original = {0x03, 0x30, 0x07, 0xF0};
  put("zuno.val", original);
  put("zuno.val.bad", {0x01}); // an earlier one is not overwritten

  std::vector<int> loaded;
  EXPECT_TRUE(loadStateFile(at("zuno.val"), loaded));
  EXPECT_EQ(loaded, (std::vector<int>{3, 7}));
  EXPECT_EQ(get("zuno.val.bad"), Bytes{0x01});
  EXPECT_EQ(get("zuno.val.bad.1"), original);
  EXPECT_EQ(get("zuno.val"), original); // loading alone never writes the file
}

TEST_F(StateFileDir, UnreadableFileIsNotToBeRewritten) {
  ASSERT_EQ(mkdir(at("zuno.val").c_str(), 0755), 0); // exists, but reading it fails
  std::vector<int> loaded;
  EXPECT_FALSE(loadStateFile(at("zuno.val"), loaded));
  EXPECT_TRUE(loaded.empty());
}

TEST_F(StateFileDir, FailedSaveLeavesTheOldFile) {
  put("zuno.val", {0x01, 0x02});
  ASSERT_EQ(mkdir(at("zuno.val.tmp").c_str(), 0755), 0); // the temporary cannot be created
  EXPECT_FALSE(saveStateFile(at("zuno.val"), {9, 9, 9}));
  EXPECT_EQ(get("zuno.val"), (Bytes{0x01, 0x02}));
}
