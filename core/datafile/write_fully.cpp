/*
 * Writes the whole buffer through ::write, repeating after EINTR and continuing after a short
 * write; a write of zero bytes is reported as ENOSPC, and written counts each byte that reached
 * the file.
 */
#include "core/datafile/write_fully.h"

#include <unistd.h>

#include <cerrno>

namespace veltrix {

bool WriteFully(int fd, const char* data, std::size_t length, std::int64_t& written) {
  while (length > 0) {
    const ssize_t done = ::write(fd, data, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = ENOSPC;
      return false;
    }
    data += done;
    length -= static_cast<std::size_t>(done);
    written += done;
  }
  return true;
}

}  // namespace veltrix
