// Channel overview page: the core's rich text in a read-only box with the list's tab stops.
#include "gui/setup/channel_overview_page.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "console/channel_overview.h"
#include "gui/style/colour_schemes.h"

namespace vdj {

TChannelOverviewPage::TChannelOverviewPage(Show& show, QWidget* parent) : QWidget(parent), show_(show) {
  setObjectName(QStringLiteral("TabCanaloverview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RichEdit1 = new QTextEdit(this);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setReadOnly(true);
  RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
  RichEdit1->installEventFilter(this);
  layout->addWidget(RichEdit1);
}

namespace {

// The list's stops in pixels, each moved right where the column before it holds wider text,
// so that a long field (an address with its link source) never pushes the rest of its line a stop on.
QList<QTextOption::Tab> TabStops(const ChannelOverview& overview, const QFont& font) {
  const QFontMetrics fm(font);
  std::array<int, kOverviewTabStops.size()> widest{};
  for (const OverviewLine& line : overview.Lines) {
    const QStringList fields = QString::fromStdString(line.Text).split(QLatin1Char('\t'));
    for (int k = 0; k < fields.size() && k < static_cast<int>(widest.size()); ++k)
      widest[static_cast<std::size_t>(k)] = std::max(widest[static_cast<std::size_t>(k)], fm.horizontalAdvance(fields[k]));
  }
  const int gap = fm.horizontalAdvance(QStringLiteral("  "));
  QList<QTextOption::Tab> tabs;
  int previous = 0;
  for (std::size_t k = 0; k < kOverviewTabStops.size(); ++k) {
    previous = std::max(kOverviewTabStops[k], previous + widest[k] + gap);
    tabs.append(QTextOption::Tab(previous, QTextOption::LeftTab));
  }
  return tabs;
}

}  // namespace

void TChannelOverviewPage::Rebuild() {
  const ChannelOverview overview = RebuildChannelOverview(show_);
  const bool dark = SchemePalette(CurrentScheme()).color(QPalette::Window).lightnessF() < 0.5;
  const QString sheet = dark ? QStringLiteral("QTextEdit { background: #15171a; color: #e4e6ea; border: 1px solid #050506; }")
                             : QStringLiteral("QTextEdit { background: white; color: black; border: 1px solid #15171a; }");
  if (RichEdit1->styleSheet() != sheet) RichEdit1->setStyleSheet(sheet);
  RichEdit1->clear();
  RichEdit1->setHtml(QString::fromStdString(ChannelOverviewHtml(overview, dark)));
  // Rich text carries no tab stops; every paragraph gets them here.
  QTextDocument* doc = RichEdit1->document();
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(kOverviewFontPoints);
  QTextOption option = doc->defaultTextOption();
  option.setTabs(TabStops(overview, font));
  option.setWrapMode(QTextOption::NoWrap);
  doc->setDefaultTextOption(option);
  QTextBlockFormat stops;
  stops.setTabPositions(option.tabs());
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(stops);
  emit rebuilt(overview.Conflict);
}

void TChannelOverviewPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Rebuild();
}

bool TChannelOverviewPage::eventFilter(QObject* watched, QEvent* event) {
  // Alt+E does nothing here: no shortcut of the window behind fires from the box.
  if (watched == RichEdit1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_E && (k->modifiers() & Qt::AltModifier)) {
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vdj
