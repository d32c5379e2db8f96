// The statistics files opened last: up to nine names, newest first, one a line in "<program>.mru" in
// the configuration folder (the ".fil" file keeps only the last one, for the start).
#pragma once

#include <string>
#include <vector>

namespace veltrix {

struct GlobalState;

inline constexpr std::size_t kMaxRecentFiles = 9;

// configDirectory/baseName.mru
std::string RecentFilesFileName(const GlobalState& state);
// The names in the file: empty lines and repeats dropped, at most nine; none when it is missing.
std::vector<std::string> ReadRecentFiles(const std::string& fileName);
// name in front, an earlier mention of it removed, cut to nine.
std::vector<std::string> WithRecentFile(std::vector<std::string> files, const std::string& name);
// Writes the list (replacing the file safely); false when it could not be written.
bool WriteRecentFiles(const std::string& fileName, const std::vector<std::string>& files);
// Adds the current statistics file to the list of the state's configuration folder and returns the
// list; with no file selected the list as it stands.
std::vector<std::string> RememberCurrentFile(const GlobalState& state);

}  // namespace veltrix
