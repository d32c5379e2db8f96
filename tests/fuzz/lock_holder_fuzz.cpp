// Any bytes as the text of a lock file: the holder read from it must be showable (no control
// characters, at most 80 characters of command, a positive process id or none), and the message
// built from it must fit a message box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/datafile/file_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  const LockHolder holder = ParseLockHolder(std::string_view(reinterpret_cast<const char*>(data), size));
  if (holder.processId < 0 || holder.command.size() > 80) std::abort();
  for (const char c : holder.command)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  if (LockedMessage(holder).size() > 200) std::abort();
  return 0;
}
