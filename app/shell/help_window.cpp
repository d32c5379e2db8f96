#include "app/shell/help_window.h"

#include <QAction>
#include <QCollator>
#include <QFile>
#include <QKeySequence>
#include <QLocale>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "app/shell/qt_text.h"
#include "core/base/ui.h"

namespace veltrix {
namespace {

// Serves both as the URL path and as the resource path prefix, so pageUrl, resourceFile and
// loadResource, which strips it off again, all depend on this one value.
const QString kPageFolder = QStringLiteral("/html/");

// For example, pageUrl("inhalt.htm") gives "qrc:/html/inhalt.htm", a URL that loadResource then
// serves.
QString pageUrl(const QString& fileName) {
  return QStringLiteral("qrc:") + kPageFolder + fileName;
}

// For example, resourceFile("abc") gives ":/html/abc.htm", the Qt resource path that QFile opens
// in topicTitle.
QString resourceFile(const QString& topic) {
  return QLatin1Char(':') + kPageFolder + topic + QStringLiteral(".htm");
}

// Only the title is escaped here; the body is inserted as it stands, so callers pass HTML that is
// already escaped.
QString pageFrame(const QString& title, const QString& body) {
  return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped() +
         QStringLiteral("</title></head><body>") + body + QStringLiteral("</body></html>");
}

QString navigationLine() {
  return QStringLiteral("<hr><p><a href=\"%1\">Inhalt</a> | <a href=\"%2\">Index</a></p>")
      .arg(QLatin1String(THelpWindow::kContentsPage), QLatin1String(THelpWindow::kIndexPage));
}

// The href is relative, so the browser resolves it against the current "qrc:/html/" page, and
// loadResource receives it again. Only the title is escaped.
QString link(const QString& topic, const QString& title) {
  return QStringLiteral("<a href=\"%1.htm\">%2</a>").arg(topic, title.toHtmlEscaped());
}

// The page shown for a topic of the map that has no compiled page yet.
QString missingPage(const QString& topic) {
  // The heading goes into the page twice: pageFrame escapes it for the title and the h1 line
  // escapes it separately.
  const QString heading = QString::fromUtf8("Hilfethema „%1“").arg(topic);
  return pageFrame(heading,
                   QStringLiteral("<h1>") + heading.toHtmlEscaped() + QStringLiteral("</h1>") +
                       QString::fromUtf8("<p>Zu diesem Thema ist noch kein Hilfetext vorhanden.</p>") +
                       navigationLine());
}

// A browser that serves the generated contents and index pages and the page for a topic without a
// file; every other page comes from the resources.
class HelpBrowser : public QTextBrowser {
 public:
  // The owner is also the parent widget, so the reference stays valid for as long as the browser
  // exists.
  HelpBrowser(THelpWindow& owner, QWidget* parent) : QTextBrowser(parent), m_owner(owner) {}

  // Only HTML requests for qrc URLs under the page folder are handled here; images and all other
  // schemes fall through to QTextBrowser's own loading.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::HtmlResource || name.scheme() != QStringLiteral("qrc") ||
        !name.path().startsWith(kPageFolder))
      return QTextBrowser::loadResource(type, name);
    // For example, the path "/html/inhalt.htm" gives "inhalt.htm".
    const QString fileName = name.path().mid(kPageFolder.size());
    // The generated names are checked before any file, so a resource file with either of these
    // names is never read.
    if (fileName == QLatin1String(THelpWindow::kContentsPage)) return m_owner.contentsHtml();
    if (fileName == QLatin1String(THelpWindow::kIndexPage)) return m_owner.indexHtml();
    QFile file(QLatin1Char(':') + name.path());
    if (file.open(QIODevice::ReadOnly)) return file.readAll();  // UTF-8, declared in each page
    // For example, "abc.htm" gives the topic "abc". A name without ".htm" is kept whole.
    QString topic = fileName;
    if (topic.endsWith(QStringLiteral(".htm"))) topic.chop(4);
    return missingPage(topic);
  }

 private:
  THelpWindow& m_owner;
};

}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Hilfe"));
  m_browser = new HelpBrowser(*this, this);
  m_browser->setOpenExternalLinks(false);
  setCentralWidget(m_browser);

  QToolBar* bar = addToolBar(QStringLiteral("Hilfe"));
  bar->setMovable(false);
  QAction* contents = bar->addAction(QStringLiteral("&Inhalt"));
  QAction* index = bar->addAction(QStringLiteral("In&dex"));
  QAction* back = bar->addAction(QString::fromUtf8("&Zurück"));
  QAction* forward = bar->addAction(QString::fromUtf8("&Vorwärts"));
  QAction* close = bar->addAction(QString::fromUtf8("&Schließen"));
  back->setShortcut(QKeySequence::Back);
  forward->setShortcut(QKeySequence::Forward);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  // Both stay disabled until the browser reports history through backwardAvailable and
  // forwardAvailable, which are wired below.
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(contents, &QAction::triggered, this, [this] { showContents(); });
  connect(index, &QAction::triggered, this, [this] { showIndex(); });
  connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
  connect(close, &QAction::triggered, this, &QWidget::close);
  connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  // The caption follows the loaded page's <title>, so the generated pages show "Hilfe – Inhalt"
  // and "Hilfe – Index", and a page without a title shows just "Hilfe".
  connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : QString::fromUtf8("Hilfe – ") + title);
  });
  resize(720, 600);
}

void THelpWindow::showContents() {
  openPage(QLatin1String(kContentsPage));
}

void THelpWindow::showIndex() {
  openPage(QLatin1String(kIndexPage));
}

void THelpWindow::showTopicPage(std::string_view topic) {
  openPage(toQString(topic) + QStringLiteral(".htm"));
}

void THelpWindow::showTopic(int number, Ui& ui) {
  ShowHelpTopic(number, *this, ui);
}

void THelpWindow::closeAll() {
  close();
}

// The HtmlResource type makes loadResource see the request as HTML, so the generated pages and the
// placeholder page are used for it.
void THelpWindow::openPage(const QString& fileName) {
  m_browser->setSource(QUrl(pageUrl(fileName)), QTextDocument::HtmlResource);
  present();
}

void THelpWindow::present() {
  // The first time beside the main window (to its right where the screen has room, else over its right
  // part), as high as it; a window of the main window's, so it stays in front of it.
  if (!m_placed && parentWidget()) {
    m_placed = true;
    const QWidget* owner = parentWidget()->window();
    const QRect main = owner->frameGeometry();
    const QScreen* screen = owner->screen();
    const QRect area = screen ? screen->availableGeometry() : main;
    // The width is a third of the available width, kept between 320 and 600. A 1920-pixel area
    // gives 640, cut to 600; a 1280-pixel area gives 426.
    const int width = std::min(600, std::max(320, area.width() / 3));
    const int height = std::min(main.height(), area.height());
    int x = main.right() + 1;
    // If the window would run past the right edge, it is moved left so that it ends at the edge,
    // but never starts left of the area. With an area of 0–1919, a main right edge of 1500 and a
    // width of 600, x goes from 1501 to 1320.
    if (x + width > area.right() + 1) x = std::max(area.left(), area.right() + 1 - width);
    setGeometry(x, std::max(area.top(), main.top()), width, height);
  }
  // A minimised window is first restored, because otherwise raise and activateWindow would leave
  // it as an icon.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// The resource is parsed with a QTextDocument only to read its <title>. A missing resource or an
// empty title both fall back to the topic name.
QString THelpWindow::topicTitle(const QString& topic) {
  QFile file(resourceFile(topic));
  if (!file.open(QIODevice::ReadOnly)) return topic;
  QTextDocument page;
  page.setHtml(QString::fromUtf8(file.readAll()));
  const QString title = page.metaInformation(QTextDocument::DocumentTitle).trimmed();
  return title.isEmpty() ? topic : title;
}

const QList<THelpWindow::TopicTitle>& THelpWindow::topicTitles() {
  // The list is filled only while it is empty, so an empty help map leads to a new (empty) scan on
  // every call.
  if (m_titles.isEmpty()) {
    for (const HelpTopicEntry& entry : DistinctHelpTopics()) {
      const QString topic = toQString(entry.topic);
      m_titles.append({topic, topicTitle(topic), HelpTopicArea(entry)});
    }
  }
  return m_titles;
}

QString THelpWindow::contentsHtml() {
  QString body = QStringLiteral("<h1>Inhalt</h1><p><a href=\"%1\">Index</a> (alle Themen alphabetisch)</p>")
                     .arg(QLatin1String(kIndexPage));
  // The areas come in HelpAreasInOrder's order, and within each area the topics keep the map's
  // order. An area with no topics gets no heading.
  for (const HelpArea area : HelpAreasInOrder()) {
    QString items;
    for (const TopicTitle& entry : topicTitles())
      if (entry.area == area) items += QStringLiteral("<li>") + link(entry.topic, entry.title);
    if (items.isEmpty()) continue;
    body += QStringLiteral("<h2>") + toQString(HelpAreaTitle(area)).toHtmlEscaped() +
            QStringLiteral("</h2><ul>") + items + QStringLiteral("</ul>");
  }
  return pageFrame(QStringLiteral("Inhalt"), body);
}

QString THelpWindow::indexHtml() {
  QList<TopicTitle> sorted = topicTitles();
  QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // A stable sort with a case-insensitive German collator: titles that compare equal keep the
  // map's order.
  std::stable_sort(sorted.begin(), sorted.end(), [&collator](const TopicTitle& a, const TopicTitle& b) {
    return collator.compare(a.title, b.title) < 0;
  });

  QString body =
      QStringLiteral("<h1>Index</h1><p><a href=\"%1\">Inhalt</a></p>").arg(QLatin1String(kContentsPage));
  // The null QChar means no heading has been opened yet, so the first heading closes no list, and
  // an empty index closes none.
  QChar letter;
  for (const TopicTitle& entry : sorted) {
    // "Ä" is filed under "A", as in a printed index.
    const QString base = entry.title.normalized(QString::NormalizationForm_D);
    // NFD splits a precomposed letter into its base letter plus combining marks, so at(0) is the
    // base letter. An empty title is filed under "?".
    const QChar first = base.isEmpty() ? QChar(u'?') : base.at(0).toUpper();
    if (first != letter) {
      if (!letter.isNull()) body += QStringLiteral("</ul>");
      body += QStringLiteral("<h2>") + QString(first).toHtmlEscaped() + QStringLiteral("</h2><ul>");
      letter = first;
    }
    body += QStringLiteral("<li>") + link(entry.topic, entry.title);
  }
  if (!letter.isNull()) body += QStringLiteral("</ul>");
  return pageFrame(QStringLiteral("Index"), body);
}

}  // namespace veltrix
