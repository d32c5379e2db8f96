#include "core/datafile/record_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

class RecordIndexTest : public test::TempDirTest {
 protected:
  RecordIndexTest() : TempDirTest("veltrix-record-index") {}

  // The first 12 characters of each record, read one by one through the index.
  static std::vector<std::string> heads(const RecordIndex& index) {
    std::vector<std::string> out;
    RecordBuffer buffer;
    for (std::int64_t i = 0; i < index.recordCount(); ++i) {
      EXPECT_TRUE(index.read(i, buffer));
      std::string head(buffer.field(1, 12));
      while (!head.empty() && head.back() == ' ') head.pop_back();
      out.push_back(head);
    }
    return out;
  }
};

TEST_F(RecordIndexTest, FindsRecordsByTheLineNumberRule) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> records;  // positions 1..12 of each record, as written by hand
  };
  const std::vector<Case> cases = {
      {"one line each, CR LF, end mark", "1AAA\r\n1BBB\r\n1CCC\r\n\x1a", {"AAA", "BBB", "CCC"}},
      {"LF only, no end mark", "1AAA\n1BBB", {"AAA", "BBB"}},
      {"a second line belongs to its record", "1AAA\r\n2xx\r\n1BBB\r\n", {"AAA", "BBB"}},
      // The second record begins with its line 2 (positions 80..158): positions 1..12 are blank.
      {"a lower line number starts a record", "1AAA\r\n3xx\r\n2BBB\r\n", {"AAA", ""}},
      {"empty lines are skipped", "\r\n1AAA\r\n\r\n\n1BBB\r\n\r\n", {"AAA", "BBB"}},
      {"empty file", "", {}},
      {"only the end mark", "\x1a", {}},
      {"a Ctrl-Z inside is data",
       "1A\x1a"
       "B\r\n1C\r\n",
       {"A\x1a"
        "B",
        "C"}},
  };
  for (const Case& c : cases) {
    const std::string file = path("f.dt1");
    writeBytes(file, c.bytes);
    RecordIndex index;
    ASSERT_TRUE(index.open(file)) << c.name;
    EXPECT_EQ(heads(index), c.records) << c.name;
  }
}

TEST_F(RecordIndexTest, ReadsAnyRecordOfALargeFileWithItsNumber) {
  // 40000 records of two lines each (about 2.3 MB), so records cross the reading chunks; every third
  // line ends in LF alone.
  std::string bytes;
  constexpr int kRecords = 40000;
  for (int r = 1; r <= kRecords; ++r) {
    const std::string number = std::to_string(r);
    bytes += "1R" + number + std::string(20, ' ') + "x";
    bytes += (r % 3 == 0) ? "\n" : "\r\n";
    bytes += "2second line of " + number + "\r\n";
  }
  bytes += '\x1a';
  const std::string file = path("big.dt1");
  writeBytes(file, bytes);
  RecordIndex index;
  ASSERT_TRUE(index.open(file));
  ASSERT_EQ(index.recordCount(), kRecords);
  RecordBuffer buffer;
  for (const int r : {1, 2, 17000, 39999, 40000}) {
    ASSERT_TRUE(index.read(r - 1, buffer));
    const std::string number = std::to_string(r);
    EXPECT_EQ(std::string(buffer.field(1, static_cast<int>(number.size()) + 1)), "R" + number);
    EXPECT_EQ(std::string(buffer.field(80, 15 + static_cast<int>(number.size()))),
              "second line of " + number);
    EXPECT_EQ(std::string(buffer.field(kRecordNumberPosition, kRecordNumberLength)),
              std::string(6 - number.size(), ' ') + number);
  }
  EXPECT_FALSE(index.read(kRecords, buffer));
  EXPECT_FALSE(index.read(-1, buffer));

  // The sequential pass sees the same records in order.
  std::int64_t seen = 0;
  bool inOrder = true;
  ASSERT_TRUE(index.forEach([&](std::int64_t i, const RecordBuffer& record) {
    const std::string number = std::to_string(i + 1);
    inOrder = inOrder && i == seen &&
              std::string(record.field(1, static_cast<int>(number.size()) + 1)) == "R" + number;
    ++seen;
    return true;
  }));
  EXPECT_EQ(seen, kRecords);
  EXPECT_TRUE(inOrder);
}

TEST_F(RecordIndexTest, NoticesAReplacedOrChangedFile) {
  const std::string file = path("f.dt1");
  writeBytes(file, "1AAA\r\n");
  RecordIndex index;
  ASSERT_TRUE(index.open(file));
  EXPECT_FALSE(index.isStale());
  // A new file renamed over the old one, as a sort does.
  writeBytes(path("new.dt1"), "1BBB\r\n");
  std::filesystem::rename(path("new.dt1"), file);
  EXPECT_TRUE(index.isStale());
  ASSERT_TRUE(index.open(file));
  EXPECT_EQ(heads(index), std::vector<std::string>{"BBB"});
  // Not a regular file, or missing.
  EXPECT_FALSE(index.open(path("")));
  EXPECT_FALSE(index.open(path("missing.dt1")));
  EXPECT_EQ(index.recordCount(), 0);
}

}  // namespace
}  // namespace veltrix
