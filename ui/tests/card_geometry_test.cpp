// The profile list's cards as a person sees them: whole inside the list's
// viewport whether or not a scroll bar narrows it, closed and open, left to
// right and right to left, in every catalogue; the SSID and the expiry stay
// readable on the part of the face that an open card still shows.
#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <memory>

#include "cardslider.h"
#include "fake_engine.h"
#include "profileitemform.h"
#include "profilescreenform.h"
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
