/*
 * A QTextBrowser fills the start page and shows HTML built from a study summary or from the recent
 * files, with each link of the form veltrix:key. Clicks do not navigate: the browser hands the
 * clicked URL to the page, which emits linkActivated with the key, and activate emits the same
 * signal directly. Made with a parent, the page watches the parent through an event filter to stay
 * sized to it and below its other children.
 */
#include "app/shell/start_page.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/shell/qt_text.h"
#include "core/datafile/record_index.h"

namespace veltrix {
namespace {

QString Link(const char* key, const QString& text) {
  // Link(kHelp, "Hilfe") gives <a href="veltrix:hilfe">Hilfe</a>; only the text is escaped, and
  // the key goes in as given.
  return QStringLiteral("<a href=\"veltrix:%1\">%2</a>").arg(QString::fromLatin1(key), text.toHtmlEscaped());
}

QString Page(const QString& body) {
  return QStringLiteral("<html><body style=\"font-family: sans-serif;\">%1</body></html>").arg(body);
}

}  // namespace

TStartPage::TStartPage(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Startseite"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_browser = new QTextBrowser(this);
  // Link handling is left to the anchorClicked handler, so the browser does not try to navigate to
  // the clicked URL itself.
  m_browser->setOpenLinks(false);
  m_browser->setOpenExternalLinks(false);
  layout->addWidget(m_browser);
  connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // For veltrix:hilfe the URL path is "hilfe"; links of any other scheme are ignored.
    if (url.scheme() == QStringLiteral("veltrix")) emit linkActivated(url.path());
  });
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    // Lowered so that the parent's other children stay drawn above the page.
    lower();
    show();
  }
}

bool TStartPage::eventFilter(QObject* watched, QEvent* event) {
  // The parent's size keeps changing after construction, so each resize refits the page and lowers
  // it again; the event is not consumed.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    lower();
  }
  return QWidget::eventFilter(watched, event);
}

void TStartPage::showStudy(const StudySummary& study) {
  QString body = QStringLiteral("<h2>%1</h2>").arg(toQString(study.displayName).toHtmlEscaped());
  body += QStringLiteral("<table cellspacing=\"4\">");
  body += QStringLiteral("<tr><td>Datei:</td><td>%1</td></tr>").arg(toQPath(study.fileName).toHtmlEscaped());
  body += QString::fromUtf8("<tr><td>Datensätze:</td><td>%1</td></tr>").arg(study.records);
  body += QStringLiteral("<tr><td>Variablen:</td><td>%1</td></tr>").arg(study.variables);
  // The row is left out when the modification time is unknown.
  if (!study.lastChange.empty())
    body += QString::fromUtf8("<tr><td>Letzte Änderung:</td><td>%1</td></tr>")
                .arg(QString::fromStdString(study.lastChange));
  body += QStringLiteral("</table><h3>Erste Schritte</h3><ul>");
  body += QStringLiteral("<li>%1 – die Datensätze als Tabelle</li>")
              .arg(Link(kDataView, QStringLiteral("Datenansicht")));
  body += QStringLiteral("<li>%1 – Datensätze eingeben und berichtigen</li>")
              .arg(Link(kDataEntry, QStringLiteral("Dateneingabe")));
  body += QString::fromUtf8("<li>%1 – statistische Kenngrößen einer Variablen</li>")
              .arg(Link(kAnalysis, QString::fromUtf8("Auswertung: Stat. Kenngrößen")));
  body += QStringLiteral("<li>%1 – Daten aus einer CSV-Datei übernehmen</li>")
              .arg(Link(kImport, QStringLiteral("Import ASCII (CSV)")));
  body += QStringLiteral("<li>%1 – Inhalt der Hilfe</li></ul>").arg(Link(kHelp, QStringLiteral("Hilfe")));
  m_browser->setHtml(Page(body));
}

void TStartPage::showNoStudy(const std::vector<std::string>& recent, const std::string& sampleStudy) {
  QString body = QString::fromUtf8("<h2>Keine Datei ausgewählt</h2><ul>");
  body += QString::fromUtf8("<li>%1 – eine Statistikdatei auswählen</li>")
              .arg(Link(kOpen, QString::fromUtf8("Datei öffnen")));
  body += QStringLiteral("<li>%1 – einen neuen Dateinamen eingeben; Datei und Struktur werden angelegt</li>")
              .arg(Link(kCreate, QStringLiteral("Neue Datei anlegen")));
  if (!sampleStudy.empty())
    body += QStringLiteral("<li>%1 – %2</li>")
                .arg(Link(kSample, QStringLiteral("Beispielstudie")), toQPath(sampleStudy).toHtmlEscaped());
  body += QStringLiteral("<li>%1</li></ul>").arg(Link(kHelp, QStringLiteral("Hilfe")));
  if (!recent.empty()) {
    body += QStringLiteral("<h3>Zuletzt verwendet</h3><ol>");
    for (std::size_t i = 0; i < recent.size(); ++i) {
      // Keys follow the order of the list: the third recent file gets "zuletzt2".
      const QString key = QString::fromLatin1(kRecent) + QString::number(i);
      body += QStringLiteral("<li><a href=\"veltrix:%1\">%2</a></li>")
                  .arg(key, toQPath(recent[i]).toHtmlEscaped());
    }
    body += QStringLiteral("</ol>");
  }
  m_browser->setHtml(Page(body));
}

QStringList TStartPage::linkKeys() const {
  QStringList keys;
  static const QRegularExpression link(QStringLiteral("href=\"veltrix:([^\"]+)\""));
  // Reads the keys back from the HTML the browser now holds, in their order on the page; the
  // pattern is compiled only once.
  for (auto match = link.globalMatch(m_browser->toHtml()); match.hasNext();) keys << match.next().captured(1);
  return keys;
}

void TStartPage::activate(const QString& key) {
  // Emits directly, without the scheme check that a click goes through.
  emit linkActivated(key);
}

StudySummary SummariseStudy(const std::string& fileName, const std::string& displayName, int variables) {
  StudySummary study;
  study.fileName = fileName;
  study.displayName = displayName;
  study.variables = variables;
  RecordIndex index;
  // The record count stays 0 when the record index cannot be opened.
  if (index.open(fileName)) study.records = index.recordCount();
  const QFileInfo info(toQPath(fileName));
  // A missing file leaves lastChange empty; the modification time is formatted in local time.
  if (info.exists())
    study.lastChange = info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm")).toStdString();
  return study;
}

}  // namespace veltrix
