// Channel overview page: rebuilt on show and on request, shading, tab stops, status flag, Alt+E swallowed.
#include <QShortcut>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/setup/channel_overview_page.h"
#include "gui/style/colour_schemes.h"

using namespace vdj;

class ChannelOverviewPageTest : public QObject {
  Q_OBJECT

 private slots:
  void showsThePatchAndTheConflict() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    ProjectRecord& p = show->Project();
    for (auto& s : p.Sliders) s.DmxChannel = 0;
    p.Sliders[1].Name.set("Front L");
    p.Sliders[1].DmxChannel = 5;
    p.Sliders[2].Name.set("Front R");
    p.Sliders[2].DmxChannel = 5;
    p.DeviceSlots[1].DeviceName.set("Moving Head");
    p.DeviceSlots[1].DmxStart = 20;
    show->Device(1).ChannelCount = 4;
    p.DeviceSlots[1].ChannelPatch[2].LinkSource = 7;
    p.SwitchChannels[1].Name.set("Mirror ball");
    p.SwitchChannels[1].DmxChannel = 30;
    p.Fog.FogFirstChannel = 10;
    p.Fog.FogChannelCount = 3;

    QWidget host;
    host.resize(1100, 420);
    auto* page = new TChannelOverviewPage(*show, &host);
    page->setGeometry(host.rect());
    QSignalSpy rebuilt(page, &TChannelOverviewPage::rebuilt);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(rebuilt.count(), 1);
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty())
      host.grab().save(QString::fromLocal8Bit(dir) + "/channel_overview_page.png");
    QCOMPARE(rebuilt.first().at(0).toBool(), true);
    QCOMPARE(show->Console.StatusFlags[2], 0);
    QTextDocument* doc = page->RichEdit1->document();
    QCOMPARE(doc->blockCount(), 2 + 4 + 1 + 3);
    QCOMPARE(doc->findBlockByNumber(1).text(), QString("DMX Address-> 005\tFade ->\t[2]\t-   Front R\tError\t-"));
    // The start scheme is a dark one: dim rows in the two hues, light text.
    QCOMPARE(doc->findBlockByNumber(1).charFormat().foreground().color(), QColor(0xff, 0x8a, 0x7a));
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().background().color(), QColor(0x1c, 0x28, 0x38));
    QCOMPARE(doc->findBlockByNumber(1).blockFormat().background().color(), QColor(0x3a, 0x2b, 0x1e));
    const QTextBlock link = doc->findBlockByNumber(6);
    QCOMPARE(link.text(), QString("DMX Address-> 021 / 007\tDevice ->\t[1]\t-   Moving Head\t\t-"));
    QCOMPARE(link.charFormat().foreground().color(), QColor(0x8a, 0xb8, 0xff));

    // A light scheme keeps the light blue and peach rows, "Error" in a red that reads on peach.
    ApplyApplicationScheme(2);
    page->Rebuild();
    ApplyApplicationScheme(kStartScheme);
    QCOMPARE(doc->findBlockByNumber(1).charFormat().foreground().color(), QColor(0xb0, 0, 0));
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().background().color(), QColor(210, 233, 255));
    QCOMPARE(doc->findBlockByNumber(1).blockFormat().background().color(), QColor(253, 219, 185));
    QCOMPARE(doc->findBlockByNumber(6).charFormat().foreground().color(), QColor(0, 0, 255));
    page->Rebuild();
    QCOMPARE(doc->defaultTextOption().tabs().size(), 6);
    QVERIFY(page->RichEdit1->isReadOnly());
    // The tab stops line the columns up, also after the longer address of a link line.
    auto columnX = [&](int block, int field) {
      const QTextBlock b = doc->findBlockByNumber(block);
      int pos = 0;
      for (int k = 0; k < field; ++k) pos = b.text().indexOf('\t', pos) + 1;
      return b.layout()->lineAt(0).cursorToX(pos);
    };
    for (int field = 1; field <= 5; ++field) {
      QCOMPARE(columnX(6, field), columnX(5, field));
      QCOMPARE(columnX(0, field), columnX(5, field));
    }
    QVERIFY(columnX(0, 1) >= 200);
    QVERIFY(columnX(0, 4) >= 680);

    // A patch change mended the conflict: the next rebuild sets the flag again.
    p.Sliders[2].DmxChannel = 6;
    page->Rebuild();
    QCOMPARE(show->Console.StatusFlags[2], 1);
    QCOMPARE(rebuilt.last().at(0).toBool(), false);
    QCOMPARE(doc->findBlockByNumber(1).text(), QString("DMX Address-> 006\tFade ->\t[2]\t-   Front R\t\t-"));
  }

  void altEIsSwallowed() {
    Show show;
    NewProject(show.Project());
    QWidget host;
    auto* page = new TChannelOverviewPage(show, &host);
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_E), &host);
    connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));  // shortcuts only fire in the active window
    page->RichEdit1->setFocus();
    const QString before = page->RichEdit1->toPlainText();
    QTest::keyClick(page->RichEdit1, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(fired, 0);
    QCOMPARE(page->RichEdit1->toPlainText(), before);
    QTest::keyClick(&host, Qt::Key_E, Qt::AltModifier);  // elsewhere the shortcut still works
    QCOMPARE(fired, 1);
  }
};

QTEST_MAIN(ChannelOverviewPageTest)
#include "channel_overview_page_test.moc"
