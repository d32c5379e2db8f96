// Writing a whole buffer to a file descriptor: a short write goes on where it stopped, an interrupted
// one is repeated, and a write that takes nothing counts as a full disk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrix {

// False (errno set) when a write fails; written grows by every byte that reached the file.
bool WriteFully(int fd, const char* data, std::size_t length, std::int64_t& written);

}  // namespace veltrix
