// TStartPage: what the work area shows while no result is shown. With a study open: its file name,
// records, variables and last change, and the first steps as links; without one: open or create a
// file, the sample study and the files opened last. A link is handed on by its key. Made with a parent
// (the work area's viewport), it fills the parent and lies below the parent's other children.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QTextBrowser;

namespace veltrix {

struct StudySummary {
  std::string displayName;  // Windows-1252
  std::string fileName;     // file-system bytes
  std::int64_t records = 0;
  int variables = 0;
  std::string lastChange;  // "dd.mm.yyyy hh:mm", "" when unknown
};

class TStartPage : public QWidget {
  Q_OBJECT

 public:
  // The keys of the links.
  static constexpr const char* kDataView = "datenansicht";
  static constexpr const char* kDataEntry = "dateneingabe";
  static constexpr const char* kAnalysis = "auswertung";
  static constexpr const char* kImport = "import";
  static constexpr const char* kHelp = "hilfe";
  static constexpr const char* kOpen = "oeffnen";
  static constexpr const char* kCreate = "neu";
  static constexpr const char* kSample = "beispiel";
  static constexpr const char* kRecent = "zuletzt";  // + the list index: "zuletzt3"

  explicit TStartPage(QWidget* parent = nullptr);

  void showStudy(const StudySummary& study);
  // recent: full names (file-system bytes); the sample study link only when sampleStudy is not empty.
  void showNoStudy(const std::vector<std::string>& recent, const std::string& sampleStudy);

  QTextBrowser* browser() const { return m_browser; }
  // The link keys of the page as shown, in order.
  QStringList linkKeys() const;
  // Acts as a click on the link with this key.
  void activate(const QString& key);

 signals:
  void linkActivated(const QString& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTextBrowser* m_browser = nullptr;
};

// The summary of a statistics file: records counted through its record index, the modification time.
StudySummary SummariseStudy(const std::string& fileName, const std::string& displayName, int variables);

}  // namespace veltrix
