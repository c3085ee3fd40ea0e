// The profile list's cards as a person sees them: whole inside the list's
// viewport whether or not a scroll bar narrows it, closed and open, left to
// right and right to left, in every catalogue; the SSID and the expiry stay
// readable on the part of the face that an open card still shows. The same
// for a credential card's device name.
#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <memory>

#include "cardslider.h"
#include "fake_engine.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

// Seven profiles: SSIDs short and long (one cut with an ellipsis), one
// revoked (its "Revoked" stays English, left to right in any direction).
std::string Profiles(int count) {
  const char* const ssids[] = {"home-wifi", "EduCorp-Secure", "campus-secure-wireless-network-for-staff",
                               "lab-net", "guest", "Office 5G", "warehouse-iot"};
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QStringList profiles;
  for (int i = 0; i < count; ++i) {
    profiles << QStringLiteral(R"({"index": %1, "organization": "Acme", "friendlyname": "%2", "ssid": "%2",
                                   "updated": %3, "expires": %4, "isexpired": false, "isauthfailed": false,
                                   "isrevoked": %5})")
                    .arg(i)
                    .arg(QLatin1String(ssids[i]))
                    .arg(now - i * 86400)
                    .arg(now + (200 + i) * 86400)
                    .arg(i == 3 ? "true" : "false");
  }
  return QStringLiteral(R"({"count": %1, "profiles": [%2]})").arg(count).arg(profiles.join(',')).toStdString();
}

// Where a one-line label draws its text, in `root`'s coordinates, as QLabel
// aligns it: by the text's own direction.
QRect DrawnText(const QLabel* label, const QWidget* root) {
  const QString text = label->text();
  const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const Qt::Alignment alignment = QStyle::visualAlignment(direction, label->alignment());
  const QFontMetrics metrics(label->font());
  const QRect box = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
  const QRect drawn =
      QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(metrics.horizontalAdvance(text), metrics.height()), box);
  return drawn.translated(label->mapTo(root, QPoint()));
}

// A list of `count` profiles in a window of the main window's size. Its
// cards are those its constructor loads: the reload that a show starts waits
// while "busy", so no card is replaced under the test.
struct ListWindow {
  QWidget window;
  ProfileScreenForm* screen;
  explicit ListWindow(int count) {
    fake_engine::Reset();
    fake_engine::SetText("Lib_ProfileList", Profiles(count));
    window.setFixedSize(353, 595);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new ProfileScreenForm(&window);
    screen->setBusyCheck([] { return true; });
    layout->addWidget(screen);
  }
  // Layouts activate from the innermost out, each posting to its parent;
  // then each face's own, which places the texts.
  void settle() {
    for (int pass = 0; pass < 8; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (ProfileItemForm* card : screen->cards()) {
      if (QLayout* faceLayout = card->slider()->face()->layout()) faceLayout->activate();
    }
  }
};

QString Span(const QRect& r) { return QStringLiteral("%1..%2").arg(r.left()).arg(r.right()); }

// Horizontally, `inner` lies within `outer`.
bool Across(const QRect& inner, const QRect& outer) {
  return inner.left() >= outer.left() && inner.right() <= outer.right();
}

}  // namespace

class CardGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitUiResources();
    // The desktop's font, as the texts are measured elsewhere.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans"), 9));
  }

  void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

  void cards_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("rightToLeft");
    for (const char* locale : kCatalogueLocales) {
      for (const int count : {1, 7}) {
        for (const bool rightToLeft : {false, true}) {
          QTest::addRow("%s, %d, %s", locale, count, rightToLeft ? "rtl" : "ltr") << locale << count << rightToLeft;
        }
      }
    }
  }

  void cards() {
    QFETCH(QString, locale);
    QFETCH(int, count);
    QFETCH(bool, rightToLeft);
    const InstalledCatalogue catalogue(locale);
    QVERIFY(catalogue.loaded());
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    ListWindow list(count);
    list.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list.window));
    list.settle();
    ProfileScreenForm* screen = list.screen;
    QCOMPARE(screen->cards().size(), count);
    auto* area = screen->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBar()->isVisible(), count == 7);
    QWidget* viewport = area->viewport();

    QStringList faults;
    for (ProfileItemForm* card : screen->cards()) {
      CardSlider* slider = card->slider();
      const QString name = card->ssidText();
      const QRect cardInViewport(card->mapTo(viewport, QPoint()), card->size());
      if (!Across(cardInViewport, viewport->rect())) {
        faults << name + ": card " + Span(cardInViewport) + " outside the viewport " + Span(viewport->rect());
      }
      for (const bool open : {false, true}) {
        const QString state = name + (open ? " open: " : " closed: ");
        card->toggleOptions(open);
        QAbstractAnimation* slide = slider->animation();
        slide->setCurrentTime(slide->totalDuration());
        QCOMPARE(slider->isOpen(), open);
        const QRect face = slider->face()->geometry();
        const QRect panel = slider->panel()->geometry();
        if (!open && face != card->rect()) faults << state + "face " + Span(face) + " is not the card " + Span(card->rect());
        if (open && !card->rect().contains(panel)) faults << state + "panel " + Span(panel) + " outside the card";
        // What the face still shows: inside the card, left of an open panel.
        QRect visible = face & card->rect();
        if (open) visible.setRight(qMin(visible.right(), panel.left() - 1));
        for (const char* labelName : {"labelSSIDName", "labelExpiry"}) {
          auto* label = card->findChild<QLabel*>(QLatin1String(labelName));
          QVERIFY(label);
          const QRect text = DrawnText(label, card);
          if (!Across(text, visible)) {
            faults << state + labelName + " \"" + label->text() + "\" at " + Span(text) + ", shown " + Span(visible);
          }
        }
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // A credential card's device name, closed and open: inside what the face
  // still shows, on whole lines that fit, cut with "…" only when it does not
  // fit, never broken by a line break of its own; the tooltip keeps it whole.
  void credentialDeviceName_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("rightToLeft");
    const QString names[][2] = {
        {"short", "Anna's laptop"},
        {"line break", "Anna's\nlaptop"},
        {"one long word", "Wireless-adapter-4F2A9C0B7D1E-of-the-third-floor-meeting-room"},
        {"many words", "The shared laptop of the second floor meeting room, the one beside the window that "
                       "faces the car park and the river"},
        {"right-to-left script", QString::fromUtf8("حاسوب آنا المحمول في غرفة الاجتماعات بالطابق الثاني قرب "
                                                   "النافذة المطلة على موقف السيارات والنهر")}};
    for (const auto& name : names) {
      for (const bool rightToLeft : {false, true}) {
        QTest::addRow("%s, %s", qPrintable(name[0]), rightToLeft ? "rtl" : "ltr") << name[1] << rightToLeft;
      }
    }
  }

  void credentialDeviceName() {
    QFETCH(QString, description);
    QFETCH(bool, rightToLeft);
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QWidget window;
    window.setFixedSize(353, 140);
    auto* card = new SelfServiceItemForm(&window);
    card->move(9, 9);
    card->setCertificate(QJsonObject{{"device_identifier", "d"},
                                     {"device_description", description},
                                     {"valid_to", "2030-01-31T23:00:00Z"}},
                         false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* name = card->findChild<QLabel*>("labelDeviceName");
    QVERIFY(name);
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(ShownTooltip(name->toolTip()), description);
    const QString whole = SelfServiceItemForm::oneLine(description);
    QVERIFY(!whole.contains(QLatin1Char('\n')));
    CardSlider* slider = card->slider();
    QStringList faults;
    for (const bool open : {false, true}) {
      const QString state = open ? QStringLiteral("open: ") : QStringLiteral("closed: ");
      card->animateOptions(open);
      QAbstractAnimation* slide = slider->animation();
      slide->setCurrentTime(slide->totalDuration());
      QCOMPARE(card->isExpanded(), open);
      QRect visible = slider->face()->geometry() & card->rect();
      if (open) visible.setRight(qMin(visible.right(), slider->panel()->geometry().left() - 1));
      const QRect box(name->mapTo(card, QPoint()), name->size());
      if (!Across(box, visible)) faults << state + "name at " + Span(box) + ", shown " + Span(visible);
      // The status icon and the expiry line stay in sight too, the line whole
      // or ending in "…" where the open panel leaves too little room.
      for (const char* part : {"widgetWarining", "labelExpiry"}) {
        auto* widget = card->findChild<QWidget*>(part);
        const QRect at(widget->mapTo(card, QPoint()), widget->size());
        if (!Across(at, visible)) faults << state + part + " at " + Span(at) + ", shown " + Span(visible);
      }
      auto* expiry = card->findChild<QLabel*>("labelExpiry");
      const QString line = expiry->text();
      if (QFontMetrics(expiry->font()).horizontalAdvance(line) > expiry->contentsRect().width()) {
        faults << state + "\"" + line + "\" wider than its label";
      }
      if (!open && line.endsWith(QChar(0x2026))) faults << state + "\"" + line + "\" cut on a closed card";
      if (open && !line.endsWith(QChar(0x2026)) && !line.startsWith(QLatin1String("Expires on "))) {
        faults << state + "\"" + line + "\" is not the expiry line";
      }
      const QFontMetrics metrics(name->font());
      const QStringList lines = name->text().split(QLatin1Char('\n'));
      if (lines.size() * metrics.lineSpacing() > name->height()) faults << state + QString::number(lines.size()) + " lines";
      for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > name->width()) faults << state + "\"" + line + "\" wider than the label";
      }
      // Cut only when the whole name needs more room than the label has.
      const QString shown = lines.join(QLatin1Char(' '));
      const bool cut = shown.endsWith(QChar(0x2026));
      const auto letters = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
      if (!cut && letters(shown) != letters(whole)) faults << state + "\"" + shown + "\" is not the whole name";
      if (cut && SelfServiceItemForm::fittedLines(whole, name->font(), QSize(name->width(), 1 << 20)).count('\n') + 1 <=
                     name->height() / metrics.lineSpacing()) {
        faults << state + "\"" + shown + "\" cut although it fits";
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // Tab into a scrolled list from its header: the card that takes the focus
  // scrolls into view.
  void focusedCardScrollsIntoView() {
    ListWindow list(7);
    QVERIFY(ShowActive(&list.window));
    list.settle();
    ProfileScreenForm* screen = list.screen;
    auto* area = screen->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());  // the first card out of view
    ProfileItemForm* card = screen->cards().first();
    const auto shown = [&] { return QRect(card->mapTo(area->viewport(), QPoint()), card->size()); };
    QVERIFY(!area->viewport()->rect().contains(shown()));
    auto* about = screen->findChild<QWidget*>(QStringLiteral("pushButtonAbout"));
    about->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(about->hasFocus());
    QTest::keyClick(about, Qt::Key_Tab);
    QVERIFY(card->slider()->face()->hasFocus());
    QVERIFY2(area->viewport()->rect().contains(shown()),
             qPrintable(QStringLiteral("card at %1..%2").arg(shown().top()).arg(shown().bottom())));
  }
};

QTEST_MAIN(CardGeometryTest)
#include "card_geometry_test.moc"
