// Any bytes as a statistics file through the record index: it finds the same records as reading the
// file from the start, and every record read on its own through the index equals the one read in turn.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/datafile/record_index.h"
#include "core/datafile/stat_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  char name[] = "/tmp/veltrix-record-index-fuzz-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    ::unlink(name);
    return 0;
  }
  ::close(fd);

  RecordIndex index;
  if (!index.open(name)) std::abort();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TextLineSource source(text);
  RecordReader reader(source);
  RecordBuffer expected;
  RecordBuffer single;
  std::int64_t count = 0;
  while (reader.next(expected)) {
    if (!index.read(count, single)) std::abort();
    if (single.text() != expected.text()) std::abort();
    ++count;
  }
  if (count != index.recordCount()) std::abort();
  std::int64_t visited = 0;
  index.forEach([&](std::int64_t i, const RecordBuffer& record) {
    if (i != visited || !index.read(i, single) || single.text() != record.text()) std::abort();
    ++visited;
    return true;
  });
  if (visited != count) std::abort();
  ::unlink(name);
  return 0;
}
