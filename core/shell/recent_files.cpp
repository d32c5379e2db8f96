/*
 * Keeps the recently opened statistics files in configDirectory/baseName.mru. The list is read
 * from disk, changed in memory and written back only when it changed.
 */
#include "core/shell/recent_files.h"

#include <algorithm>
#include <fstream>

#include "core/datafile/file_names.h"
#include "core/shell/global_state.h"

namespace veltrix {

std::string RecentFilesFileName(const GlobalState& state) {
  return JoinPath(state.configDirectory, state.baseName + ".mru");
}

// A missing or unreadable file gives an empty list. A trailing CR is stripped so CRLF files read
// cleanly. The cap counts kept names, so lines after the ninth distinct name are never read.
std::vector<std::string> ReadRecentFiles(const std::string& fileName) {
  std::vector<std::string> files;
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  while (files.size() < kMaxRecentFiles && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || std::find(files.begin(), files.end(), line) != files.end()) continue;
    files.push_back(line);
  }
  return files;
}

// For example, [a, b, c] with b gives [b, a, c], and a tenth new name pushes the oldest one off
// the end.
std::vector<std::string> WithRecentFile(std::vector<std::string> files, const std::string& name) {
  // A name with a line break cannot be kept one a line.
  if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return files;
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  files.insert(files.begin(), name);
  if (files.size() > kMaxRecentFiles) files.resize(kMaxRecentFiles);
  return files;
}

// Each name ends in CRLF; the result is that of ReplaceFileSafely.
bool WriteRecentFiles(const std::string& fileName, const std::vector<std::string>& files) {
  std::string bytes;
  for (const std::string& name : files) bytes += name + "\r\n";
  return ReplaceFileSafely(fileName, bytes);
}

std::vector<std::string> RememberCurrentFile(const GlobalState& state) {
  const std::string fileName = RecentFilesFileName(state);
  std::vector<std::string> files = ReadRecentFiles(fileName);
  if (!state.fileSelected()) return files;
  std::vector<std::string> updated = WithRecentFile(files, state.currentFile);
  // Unchanged lists, such as a file already in front, are not rewritten; a failed write is ignored
  // and the updated list is still returned.
  if (updated != files) WriteRecentFiles(fileName, updated);
  return updated;
}

}  // namespace veltrix
