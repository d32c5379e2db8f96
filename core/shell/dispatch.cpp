/*
 * Routes each menu choice. RouteOf maps a handler and code to an owner and its flags. choose then
 * applies the guards in this order: the ready flag, the file check, recording the code and a
 * registered owner. When WriterName gives a name it takes the study write lock, runs the owner,
 * releases the lock and calls the change callback as the route's Change rule says. Owners and the
 * callback are registered beforehand through setOwner and setOnChange.
 */
#include "core/shell/dispatch.h"

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/file_lock.h"
#include "core/datafile/file_names.h"
#include "core/shell/global_state.h"

namespace veltrix {

using namespace veltrix::literals;

// File-menu codes are routed by group, code / 10 (e.g. 1205 gives 120, DataEntry). The fields are
// owner, needsFile, recordsCode, change and updatesStructureEntry; only file-menu routes set the
// last one.
CommandRoute RouteOf(MenuHandler handler, int code) {
  using C = CommandRoute::Change;
  switch (handler) {
    case MenuHandler::Open:
      // Choosing a file and leaving the program do not overwrite the recorded command.
      return {CommandOwner::ChooseFile, false, false, C::Never, false};
    case MenuHandler::Exit:
      return {CommandOwner::Exit, false, false, C::Never, false};
    case MenuHandler::Datei:
      switch (code / 10) {
        case 120:
          return {CommandOwner::DataEntry, true, true, C::OwnerSays, true};
        case 140:
          return {CommandOwner::Manipulation, true, true, C::OwnerSays, true};
        case 150:
          return {CommandOwner::Sorting, true, true, C::OwnerSays, true};
        case 166:
          // Synchronous addition always counts as a change, whatever its owner returns.
          return {CommandOwner::SyncAddition, true, true, C::Always, true};
        case 170:
          return {CommandOwner::PathPreset, false, true, C::Never, true};
        case 175:
          return {CommandOwner::GroupExtract, true, true, C::Never, true};
        case 176:
          return {CommandOwner::VariableExtract, true, true, C::Never, true};
        default:
          // An unknown file group has no owner, so choose records its code and then beeps.
          return {CommandOwner::None, false, true, C::Never, true};
      }
    case MenuHandler::Analyse:
      return {CommandOwner::Analysis, true, true, C::Never, false};
    case MenuHandler::Grp:
      return {CommandOwner::GroupsClasses, true, false, C::OwnerSays, false};
    case MenuHandler::Struct:
      return {CommandOwner::Structure, true, true, C::OwnerSays, false};
    case MenuHandler::ErrLevel:
      return {CommandOwner::ErrorLevels, true, false, C::Never, false};
    case MenuHandler::TxtOpt:
      return {CommandOwner::TextOptions, false, false, C::Never, false};
    case MenuHandler::GrfOpt:
      return {CommandOwner::GraphOptions, false, false, C::Never, false};
    case MenuHandler::DirTest:
      return {CommandOwner::DirectTest, false, true, C::Never, false};
    case MenuHandler::Help:
      // Help is matched on the full code, not on its group.
      switch (code) {
        case 101:
          return {CommandOwner::HelpContents, false, true, C::Never, false};
        case 102:
          return {CommandOwner::HelpIndex, false, true, C::Never, false};
        case 103:
          return {CommandOwner::About, false, true, C::Never, false};
        default:
          return {CommandOwner::None, false, true, C::Never, false};
      }
    case MenuHandler::None:
    case MenuHandler::Result:
    case MenuHandler::Window:
      // These handlers get the default route: no owner and no file needed, but the code is
      // recorded, so choose beeps.
      break;
  }
  return {};
}

std::string_view WriterName(CommandOwner owner, int code) {
  switch (owner) {
    case CommandOwner::DataEntry:
      return "Veltrix, Dateneingabe";
    case CommandOwner::Manipulation:
      return "Veltrix, Datenmanipulation";
    case CommandOwner::Sorting:
      return "Veltrix, Datei sortieren";
    case CommandOwner::SyncAddition:
      return "Veltrix, Synchrone Addition";
    case CommandOwner::GroupsClasses:
      return "Veltrix, Gruppen und Klasseneinteilungen";
    case CommandOwner::Structure:
      // The structure listing (group 406) only reads.
      return code / 10 == 406 ? "" : "Veltrix, Struktur";
    case CommandOwner::ErrorLevels:
      return "Veltrix, Irrtumswahrscheinlichkeiten";
    default:
      return "";
  }
}

// E.g. 1205 stores group 120 and variant 5.
int CommandDispatcher::recordCommand(int code) {
  m_state.commandCode = code;
  m_state.commandGroup = code / 10;
  m_state.commandVariant = code % 10;
  return m_state.commandGroup;
}

bool CommandDispatcher::requireFile() {
  if (m_state.fileSelected()) return true;
  m_state.ui.error("Keine Datei ausgewählt"_w);
  return false;
}

void CommandDispatcher::choose(MenuHandler handler, int code) {
  // While the ready flag is clear nothing happens at all, not even the beep.
  if (!m_state.ui.flags().ready) return;
  const CommandRoute route = RouteOf(handler, code);
  // The file check comes before recording, so a refused command leaves the previous code in the
  // state.
  if (route.needsFile && !requireFile()) return;
  if (route.recordsCode) recordCommand(code);
  const auto owner = m_owners.find(route.owner);
  // A registered but empty function also counts as no owner.
  if (route.owner == CommandOwner::None || owner == m_owners.end() || !owner->second) {
    m_state.ui.beep();
    return;
  }
  // A command that changes the study holds its write lock for as long as it runs (data entry: while
  // its window is open); another writer has it: the message names the file and the holder.
  StudyLock lock;
  const std::string_view writer = WriterName(route.owner, code);
  // (A file that has gone is left to the command's own message.)
  if (!writer.empty() && m_state.fileSelected() &&
      ProbeFile(m_state.currentFile).kind == EntryKind::RegularFile &&
      !TakeStudyLock(m_state.ui, lock, m_state.currentFile, writer))
    return;
  const bool ownerChanged = owner->second();
  // The lock is released before the change callback runs.
  lock.release();
  // The owner's return value counts only for OwnerSays routes.
  const bool changed = route.change == CommandRoute::Change::Always ||
                       (route.change == CommandRoute::Change::OwnerSays && ownerChanged);
  // Without a registered callback a change has no effect here.
  if (changed && m_onChange) m_onChange(route.updatesStructureEntry);
}

}  // namespace veltrix
