// TDataViewForm "Datenansicht": the statistics file as a table, a column per variable and a row per
// record, read lazily through an index of record offsets (RecordIndex), so a file of a million records
// opens at once and only the records on screen are read. A group chooser shows the group's records
// only; a double click asks for data entry at that record. The tab "Variablen" lists the structure.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile/params.h"
#include "core/datafile/record_index.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace veltrix {

// The records of a file as a table model. Rows are records (all, or the members of one group), columns
// the variables of the structure. A few hundred records are kept in a cache; the rest is read when
// shown.
class RecordTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RecordTableModel(QObject* parent = nullptr);

  // Indexes the file and takes the structure's variables; false when the file cannot be read (the
  // table is empty then). Shows all records.
  bool load(const TParams& params, const std::string& fileName);
  // No file: an empty table.
  void unload();
  // Only the records of group g of params (0: all). Reads the file once.
  void showGroup(const TParams& params, int group);
  int shownGroup() const { return m_group; }

  const RecordIndex& recordIndex() const { return m_index; }
  const std::string& loadError() const { return m_error; }
  // Record number (1-based) of a row.
  std::int64_t recordNumberOfRow(int row) const;
  // Row of a record number, or -1 when it is not shown.
  int rowOfRecord(std::int64_t number) const;
  const std::vector<VariableEntry>& variables() const { return m_variables; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  static constexpr std::size_t kCachedRecords = 512;

 private:
  const RecordBuffer* record(std::int64_t recordIndex) const;

  RecordIndex m_index;
  std::string m_error;
  std::vector<VariableEntry> m_variables;
  int m_group = 0;
  bool m_filtered = false;
  std::vector<std::int64_t> m_rows;  // record indexes of a group's members
  // The cache: records by index, most recently used first.
  mutable std::list<std::pair<std::int64_t, RecordBuffer>> m_cache;
  mutable std::unordered_map<std::int64_t, std::list<std::pair<std::int64_t, RecordBuffer>>::iterator>
      m_cached;
};

class TDataViewForm : public QWidget {
  Q_OBJECT

 public:
  explicit TDataViewForm(QWidget* parent = nullptr);

  // Shows the file with the structure of params (again, after a change), keeping the chosen group
  // where it still exists.
  void showFile(const TParams& params, const std::string& fileName);
  // Shows it again when the file on disk is no longer the one shown.
  void refreshIfChanged(const TParams& params);
  void clear();

  RecordTableModel* model() const { return m_model; }
  QTableView* table() const { return m_table; }
  QTableWidget* variableTable() const { return m_variables; }
  QComboBox* groupChooser() const { return m_groups; }
  QTabWidget* tabs() const { return m_tabs; }
  QLabel* summary() const { return m_summary; }
  const std::string& fileName() const { return m_fileName; }

 signals:
  // A double click on a record: data entry at that record number.
  void entryRequested(std::int64_t recordNumber);

 private:
  void fillGroups(const TParams& params);
  void fillVariables(const TParams& params);
  void groupChosen(int item);
  void updateSummary();

  const TParams* m_params = nullptr;
  std::string m_fileName;
  RecordTableModel* m_model = nullptr;
  QTabWidget* m_tabs = nullptr;
  QTableView* m_table = nullptr;
  QTableWidget* m_variables = nullptr;
  QComboBox* m_groups = nullptr;
  QLabel* m_summary = nullptr;
  std::vector<int> m_groupNumbers;  // of the chooser's items
};

}  // namespace veltrix
