// The credential card: what it shows for each kind of credential on a fixed
// clock in a pinned time zone and locale, the order of its signals and their
// way to the main window, keyboard and mouse toggling, the slide of the Revoke
// panel, focus and spoken names.
#include <QBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <ctime>

#include "cardslider.h"
#include "iconbutton.h"
#include "selfserviceitemform.h"
#include "slide_table.h"
#include "ui_test_support.h"

namespace {

// 12:00 in Berlin (summer time).
const QDateTime kNow(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC);

// The icon labels in the order the card creates them inside widgetWarining. construction checks
// this order, and ShownIcons reports icons in it.
const char* const kIcons[] = {"labelValid", "labelRevoked", "labelCurrentValid", "labelExpired", "labelCurrentExpired"};

// A credential as the list holds it; a null text leaves the member out.
QJsonObject Cert(const char* description, const char* validTo = nullptr, const char* revokedAt = nullptr) {
  // The identifier is always "d1", which the signalOrder rows expect in "selected d1".
  QJsonObject certificate{{"device_identifier", "d1"}};
  // A null pointer leaves the member out, while an empty string still inserts it; the card rows
  // show that the two read differently.
  if (description) certificate.insert("device_description", description);
  if (validTo) certificate.insert("valid_to", validTo);
  if (revokedAt) certificate.insert("revoked_at", revokedAt);
  return certificate;
}

QStringList ShownIcons(SelfServiceItemForm* card) {
  QStringList shown;
  for (const char* name : kIcons) {
    // isHidden reads the widget's own hidden flag, so it works on a card that is never shown.
    if (!Child<QLabel>(card, name)->isHidden()) shown << name;
  }
  return shown;
}

bool SamePicture(const QPixmap& shown, const QString& icon) {
  // Renders the icon file at 24 by 24 in normal mode, off state, and compares it pixel for pixel
  // with the label's pixmap.
  return shown.toImage() == QIcon(icon).pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).toImage();
}

// The main window as the cards see it: any QMainWindow with the slot's name.
class WindowStandIn : public QMainWindow {
  Q_OBJECT

 public slots:
  // connectToMainWindow finds this slot by name. Its entry in seen shows when a revoke request
  // reached the window, in order with the card's own signal.
  void pushButtonRevokeClicked() { seen << QStringLiteral("window: revoke"); }

 public:
  QStringList seen;
};

// A card in a shown window of the main window's width, as the list holds it;
// the window counts the key presses that reach it.
class Host : public QWidget {
 public:
  SelfServiceItemForm* card;
  int keys = 0;
  // The stretch below keeps the card at its own height at the top. 353 by 595 is the size used for
  // the main window elsewhere in these tests.
  Host() {
    auto* layout = new QVBoxLayout(this);
    card = new SelfServiceItemForm(this);
    layout->addWidget(card);
    layout->addStretch();
    resize(353, 595);
    show();
  }

 protected:
  // Counts key presses the card lets through; QWidget's own handler ignores them, so they go no
  // further.
  void keyPressEvent(QKeyEvent* event) override {
    ++keys;
    QWidget::keyPressEvent(event);
  }
};

}  // namespace

class CredentialCardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitUiResources();
    // Pins the time zone and the default locale, so every expected text below is fixed, for
    // example 10:00 UTC shown as 12:00.
    UseTimeZone("Europe/Berlin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }

  // Resets the direction after each test, since the right-to-left tests set it for the whole
  // application.
  void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

  void construction() {
    SelfServiceItemForm card;
    QCOMPARE(card.objectName(), QStringLiteral("SelfServiceItemForm"));
    QCOMPARE(card.size(), QSize(330, 120));
    // With no certificate set, the identifier reads "test" and two icons show.
    QCOMPARE(card.deviceIdentifier(), QStringLiteral("test"));
    QVERIFY(!card.isExpanded());
    // Creation order decides which icon lies on top.
    auto* icons = Child<QWidget>(&card, "widgetWarining");
    QVERIFY(icons);
    QStringList order;
    for (QObject* child : icons->children()) order << child->objectName();
    QCOMPARE(order, QStringList(std::begin(kIcons), std::end(kIcons)));
    QCOMPARE(ShownIcons(&card), QStringList({"labelValid", "labelCurrentExpired"}));
    auto* revoke = Child<IconButton>(&card, "pushButtonRevoke");
    QCOMPARE(revoke->buttonText(), QStringLiteral("Revoke"));
    QVERIFY(SamePicture(Child<QLabel>(revoke, "labelImage")->pixmap(Qt::ReturnByValue),
                        ":/svg/res/raster/Revoke-icon.svg"));
  }

  // Only "Expired" is translated; the card's other names stay English.
  void namesAndTooltips_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expired");
    QTest::newRow("en_US") << "en_US"
                           << "Expired";
    QTest::newRow("de_DE") << "de_DE"
                           << "Abgelaufen";
    // The Japanese text is given as UTF-8 bytes.
    QTest::newRow("ja_JP") << "ja_JP" << QString::fromUtf8("\xE6\x9C\x9F\xE9\x99\x90\xE5\x88\x87\xE3\x82\x8C");
  }

  void namesAndTooltips() {
    QFETCH(QString, locale);
    QFETCH(QString, expired);
    QTranslator translator;
    QVERIFY(translator.load(":/i18n/palvine-ui_" + locale));
    // The translator is present only during construction, when the card takes its texts.
    QApplication::installTranslator(&translator);
    SelfServiceItemForm card;
    QApplication::removeTranslator(&translator);
    // Names follow kIcons. Both current-device icons share one name, with a trailing space, and
    // one tooltip.
    const QStringList names{"Valid", "Revoked", "Current Device ", expired, "Current Device "};
    const QStringList tooltips{"Valid Image", "Revoked Image", "Current Device Image", "Expired Image",
                               "Current Device Image"};
    for (int i = 0; i < 5; ++i) {
      auto* icon = Child<QLabel>(&card, kIcons[i]);
      QCOMPARE(SpokenName(icon), names[i]);
      QCOMPARE(ShownTooltip(icon->toolTip()), tooltips[i]);
      QVERIFY(icon->text().isEmpty());
    }
    QCOMPARE(SpokenName(Child<QWidget>(&card, "widgetOptions")), QStringLiteral("Revoke Button. "));
    auto* revoke = Child<IconButton>(&card, "pushButtonRevoke");
    QCOMPARE(SpokenName(revoke), QStringLiteral("Revoke"));
    QCOMPARE(ShownTooltip(revoke->toolTip()), QStringLiteral("Revoke"));
    QCOMPARE(Child<QWidget>(&card, "widgetCard")->accessibleDescription(),
             QStringLiteral("Press space or enter to view action items. "));
  }

  // Now is 15 June 2025 12:00 in Berlin (10:00 UTC).
  void card_data() {
    QTest::addColumn<QJsonObject>("certificate");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("revokeEnabled");
    const QStringList valid{"labelValid"};
    const QStringList expired{"labelExpired"};
    const QStringList revoked{"labelRevoked"};
    const QStringList none;
    const QStringList currentValid{"labelCurrentValid"};
    const QStringList currentExpired{"labelExpired", "labelCurrentExpired"};
    const char* feb1Utc = "2026-01-31T23:00:00Z";
    const QString feb1 = "Feb 1,2026 00:00:00";
    const QString expires = "Expires on " + feb1;
    const char* june10 = "2025-06-10T08:30:00Z";
    const QString revokedJune10 = "Revoked at Jun 10,2025 10:30:00";
    // year1 comes from timeText itself, so the lower-case z row expects whatever the zero time
    // formats to in this zone.
    const QString year1 = SelfServiceItemForm::timeText(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));

    auto row = [](const char* name, const QJsonObject& certificate, bool current, const QString& line,
                  const QString& tooltip, const QStringList& shown, bool revokeEnabled) {
      QTest::newRow(name) << certificate << current << line << tooltip << shown << revokeEnabled;
    };
    // An upper-case zero time in revoked_at reads as not revoked. feb1Utc, 23:00 UTC on 31
    // January, is midnight on 1 February in Berlin (UTC+1 in winter).
    row("valid", Cert("Laptop", feb1Utc, "0001-01-01T00:00:00Z"), false, expires, feb1, valid, true);
    // 09:59:59 UTC is one second before kNow and so expired. 10:00:00 exactly is still valid, so
    // only a time strictly before now is expired.
    row("expired a second ago", Cert("Laptop", "2025-06-15T09:59:59Z"), false, "Expired on Jun 15,2025 11:59:59",
        "Jun 15,2025 11:59:59", expired, true);
    row("expiring right now is not expired", Cert("Laptop", "2025-06-15T10:00:00Z"), false,
        "Expires on Jun 15,2025 12:00:00", "Jun 15,2025 12:00:00", valid, true);
    // An empty revoked_at also reads as not revoked.
    row("this device, valid", Cert("This PC", feb1Utc, ""), true, expires, feb1, currentValid, true);
    // 1 June 00:00 UTC is 02:00 in Berlin. An expired current device shows both labelExpired and
    // labelCurrentExpired.
    row("this device, expired", Cert("This PC", "2025-06-01T00:00:00Z"), true, "Expired on Jun 1,2025 02:00:00",
        "Jun 1,2025 02:00:00", currentExpired, true);
    // A revoked card puts the revocation time in its line, keeps the expiry in the tooltip and
    // disables Revoke. june10 at 08:30 UTC shows as 10:30.
    row("revoked", Cert("Phone", feb1Utc, june10), false, revokedJune10, feb1, revoked, false);
    // 08:30+02:00 is 06:30 UTC and shows as 08:30 in Berlin summer time; 1 January 00:00 UTC shows
    // as 01:00.
    row("revoked and expired", Cert("Phone", "2025-01-01T00:00:00Z", "2025-06-10T08:30:00+02:00"), false,
        "Revoked at Jun 10,2025 08:30:00", "Jan 1,2025 01:00:00", revoked, false);
    row("revoked wins over this device", Cert("This PC", feb1Utc, june10), true, revokedJune10, feb1, revoked, false);
    row("missing revoked_at", Cert("Laptop", feb1Utc), false, expires, feb1, valid, true);
    row("zero time with a lower-case z is a revocation", Cert("Laptop", feb1Utc, "0001-01-01T00:00:00z"), false,
        "Revoked at " + year1, feb1, revoked, false);
    // Read as UTC, each of these three would flip.
    row("+02:00 half an hour past", Cert("Tablet", "2025-06-15T11:30:00+02:00"), false,
        "Expired on Jun 15,2025 11:30:00", "Jun 15,2025 11:30:00", expired, true);
    // 05:30-04:30 is 10:00 UTC, exactly kNow, so still valid.
    row("-04:30 exactly now", Cert("Tablet", "2025-06-15T05:30:00-04:30"), false, "Expires on Jun 15,2025 12:00:00",
        "Jun 15,2025 12:00:00", valid, true);
    // 12:30+02:00 is 10:30 UTC, after kNow, and shows as 12:30 in Berlin.
    row("+02:00 half an hour ahead", Cert("Tablet", "2025-06-15T12:30:00+02:00"), false,
        "Expires on Jun 15,2025 12:30:00", "Jun 15,2025 12:30:00", valid, true);
    // One nanosecond before now still counts as expired, so the fraction is not rounded up to
    // kNow.
    row("nine fraction digits, a nanosecond before now", Cert("L", "2025-06-15T09:59:59.999999999Z"), false,
        "Expired on Jun 15,2025 11:59:59", "Jun 15,2025 11:59:59", expired, true);
    row("nine fraction digits", Cert("L", "2026-01-31T23:00:00.123456789Z"), false, expires, feb1, valid, true);
    row("one fraction digit", Cert("L", "2026-01-31T23:00:00.5Z"), false, expires, feb1, valid, true);
    row("+00:00 like Z", Cert("L", "2026-01-31T23:00:00+00:00"), false, expires, feb1, valid, true);
    // A time with no offset is read as UTC, giving the same midnight on 1 February as Z.
    row("no offset read as UTC", Cert("L", "2026-01-31T23:00:00"), false, expires, feb1, valid, true);
    row("summer time", Cert("L", "2025-07-01T10:00:00Z"), false, "Expires on Jul 1,2025 12:00:00",
        "Jul 1,2025 12:00:00", valid, true);
    // An unparseable or impossible date shows "Unknown" and counts as expired.
    row("unparseable valid_to", Cert("L", "tomorrow"), false, "Expired on Unknown", "Unknown", expired, true);
    row("30 February", Cert("L", "2026-02-30T10:00:00Z"), false, "Expired on Unknown", "Unknown", expired, true);
    row("unparseable valid_to, this device", Cert("L", "tomorrow"), true, "Expired on Unknown", "Unknown",
        currentExpired, true);
    // A missing or empty valid_to also shows "Unknown", but reads "Expires on" and shows no icon
    // at all.
    row("missing valid_to", Cert("L"), false, "Expires on Unknown", "Unknown", none, true);
    row("empty valid_to, this device", Cert("L", ""), true, "Expires on Unknown", "Unknown", none, true);
    row("unparseable revoked_at", Cert("L", feb1Utc, "yesterday"), false, "Revoked at Unknown", feb1, revoked, false);
    row("revoked without valid_to", Cert("L", nullptr, june10), false, revokedJune10, "Unknown", revoked, false);
    // The markup must appear as literal text, since both labels use plain text.
    row("HTML-looking description", Cert("<b>Anna</b> <img src=x> &amp;", feb1Utc), false, expires, feb1, valid, true);
    row("no description", Cert(nullptr, feb1Utc), false, expires, feb1, valid, true);
  }

  void card() {
    QFETCH(QJsonObject, certificate);
    QFETCH(bool, current);
    QFETCH(QString, line);
    QFETCH(QString, tooltip);
    QFETCH(QStringList, shown);
    QFETCH(bool, revokeEnabled);
    SelfServiceItemForm card;
    card.setCertificate(certificate, current, kNow);
    auto* name = Child<QLabel>(&card, "labelDeviceName");
    auto* expiry = Child<QLabel>(&card, "labelExpiry");
    auto* revoke = Child<IconButton>(&card, "pushButtonRevoke");
    QVERIFY(name && expiry && revoke);
    const QString description = certificate.value("device_description").toString();
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(expiry->textFormat(), Qt::PlainText);
    QCOMPARE(name->text(), description);
    QCOMPARE(ShownTooltip(name->toolTip()), description);
    QCOMPARE(expiry->text(), line);
    QCOMPARE(ShownTooltip(expiry->toolTip()), tooltip);
    QCOMPARE(ShownIcons(&card), shown);
    // isEnabledTo looks at the button's enabled state relative to its parent, whether or not the
    // card is shown.
    QCOMPARE(revoke->isEnabledTo(revoke->parentWidget()), revokeEnabled);
    QCOMPARE(revoke->styleSheet(), revokeEnabled ? QStringLiteral("color: white;") : QStringLiteral("color: #404040;"));
    QVERIFY(SamePicture(Child<QLabel>(revoke, "labelImage")->pixmap(Qt::ReturnByValue),
                        revokeEnabled ? ":/svg/res/raster/Revoke-icon.svg" : ":/svg/res/raster/Revoke-icon-grey.svg"));
  }

  void timeText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US winter") << "en_US"
                                  << "2026-01-31T23:00:00Z"
                                  << "Feb 1,2026 00:00:00";
    QTest::newRow("en_US summer") << "en_US"
                                  << "2025-03-30T01:00:00Z"
                                  << "Mar 30,2025 03:00:00";
    // Berlin moves to summer time at 01:00 UTC on 30 March, so 00:59:59 UTC shows as 01:59:59 and
    // 01:00 UTC as 03:00.
    QTest::newRow("en_US last second before spring") << "en_US"
                                                     << "2025-03-30T00:59:59Z"
                                                     << "Mar 30,2025 01:59:59";
    QTest::newRow("de_DE") << "de_DE"
                           << "2026-01-31T23:00:00Z" << QString::fromUtf8("Feb. 1,2026 00:00:00");
    QTest::newRow("de_DE March") << "de_DE"
                                 << "2025-03-01T09:05:07+01:00" << QString::fromUtf8("M\xC3\xA4rz 1,2025 09:05:07");
    QTest::newRow("de_DE December") << "de_DE"
                                    << "2024-12-31T22:59:59Z" << QString::fromUtf8("Dez. 31,2024 23:59:59");
  }

  void timeText() {
    QFETCH(QString, locale);
    QFETCH(QString, time);
    QFETCH(QString, text);
    // parseTime is static and must accept each row before timeText formats it in the row's locale.
    const QDateTime parsed = SelfServiceItemForm::parseTime(time);
    QVERIFY(parsed.isValid());
    QCOMPARE(SelfServiceItemForm::timeText(parsed, QLocale(locale)), text);
  }

  // The month follows the system locale. Runs in its own ctest entries, one
  // per LANG, since Qt reads the system locale once per process.
  void systemLocale() {
    const QString expected = qEnvironmentVariable("PALVINE_EXPECT_LOCALE");
    if (expected.isEmpty()) QSKIP("run by the per-locale entries");
    QCOMPARE(QLocale::system().name(), expected);
    // The system locale is made the default only while the card is built, then the pinned English
    // default is restored.
    QLocale::setDefault(QLocale::system());
    SelfServiceItemForm card;
    card.setCertificate(Cert(nullptr, "2025-06-20T10:00:00Z"), false, kNow);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString june = expected == QLatin1String("de_DE") ? QStringLiteral("Juni") : QStringLiteral("Jun");
    QCOMPARE(Child<QLabel>(&card, "labelExpiry")->text(), "Expires on " + june + " 20,2025 12:00:00");
  }

  void accessibleName_data() {
    QTest::addColumn<QJsonObject>("certificate");
    QTest::addColumn<QString>("name");
    // The spoken name is the description, then the card's line, each followed by a full stop and a
    // space.
    QTest::newRow("valid") << Cert("Laptop", "2026-01-31T23:00:00Z") << "Laptop. Expires on Feb 1,2026 00:00:00. ";
    QTest::newRow("revoked") << Cert("Phone", "2026-01-31T23:00:00Z", "2025-06-10T08:30:00Z")
                             << "Phone. Revoked at Jun 10,2025 10:30:00. ";
    // With no description, only the line is spoken.
    QTest::newRow("no description") << Cert(nullptr, "tomorrow") << "Expired on Unknown. ";
  }

  void accessibleName() {
    QFETCH(QJsonObject, certificate);
    QFETCH(QString, name);
    SelfServiceItemForm card;
    card.setCertificate(certificate, false, kNow);
    QCOMPARE(SpokenName(Child<QWidget>(&card, "widgetCard")), name);
  }

  // Steps: 'o' open, 'c' close, 'r' click Revoke, 'p' press on the card face,
  // 'k' Space on the focused widget. The window is connected `connections`
  // times.
  void signalOrder_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("revoked");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QStringList>("seen");
    const QString sel = "selected d1";
    const QString win = "window: revoke";
    // Each opening emits the selection with the identifier, even when the card is already open;
    // closing emits nothing.
    QTest::newRow("open names the card") << "o" << false << 1 << QStringList{sel};
    QTest::newRow("opening an open card names it again") << "oo" << false << 1 << QStringList{sel, sel};
    QTest::newRow("closing names nothing") << "occ" << false << 1 << QStringList{sel};
    // A Revoke click on an open card emits the selection again before the request reaches the
    // window.
    QTest::newRow("Revoke names the card, then asks") << "or" << false << 1 << QStringList{sel, sel, win};
    QTest::newRow("Revoke twice") << "orr" << false << 1 << QStringList{sel, sel, win, sel, win};
    // Once the card is closing or closed, a Revoke click does nothing.
    QTest::newRow("Revoke on a closing card") << "ocr" << false << 1 << QStringList{sel};
    QTest::newRow("Revoke on a closed card") << "r" << false << 1 << QStringList{};
    QTest::newRow("revoked card opens but cannot revoke") << "or" << true << 1 << QStringList{sel};
    // A press on the face toggles the card, so the second press closes it and the following Revoke
    // click does nothing.
    QTest::newRow("press opens, press closes") << "ppr" << false << 1 << QStringList{sel};
    // The first Space, on the focused face, opens the card; the second goes to Revoke.
    QTest::newRow("Space opens, Space on Revoke asks") << "kk" << false << 1 << QStringList{sel, sel, win};
    // Connecting twice must still bring a single request to the window.
    QTest::newRow("connected twice, asks once") << "or" << false << 2 << QStringList{sel, sel, win};
  }

  void signalOrder() {
    QFETCH(QString, steps);
    QFETCH(bool, revoked);
    QFETCH(int, connections);
    QFETCH(QStringList, seen);
    WindowStandIn window;
    auto* card = new SelfServiceItemForm(&window);
    window.setCentralWidget(card);
    window.resize(353, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    card->setCertificate(
        revoked ? Cert("Phone", nullptr, "2025-06-10T08:30:00Z") : Cert("Phone", "2026-01-31T23:00:00Z"), false, kNow);
    // Each call must succeed because the card sits in a QMainWindow with the slot; noMainWindow
    // covers the false case.
    for (int i = 0; i < connections; ++i) QVERIFY(card->connectToMainWindow());
    // Connected after the window, so seen records the selection and the window's slot in the order
    // they run.
    connect(card, &SelfServiceItemForm::on_ProfileSelected, &window,
            [&](const QString& id) { window.seen << "selected " + id; });
    auto* revoke = Child<IconButton>(card, "pushButtonRevoke");
    auto* face = Child<QWidget>(card, "widgetCard");
    face->setFocus();
    QTRY_VERIFY(face->hasFocus());
    for (const QChar step : steps) {
      switch (step.toLatin1()) {
        case 'o':
          card->animateOptions(true);
          break;
        case 'c':
          card->animateOptions(false);
          break;
        case 'r':
          // (50, 20) lies inside the Revoke button.
          QTest::mouseClick(revoke, Qt::LeftButton, {}, QPoint(50, 20));
          break;
        case 'p':
          QTest::mousePress(Child<QLabel>(card, "labelDeviceName"), Qt::LeftButton);
          break;
        case 'k':
          // Focus moves to Revoke only once the card is open; Space then goes to whatever widget
          // has focus.
          if (card->isExpanded()) revoke->setFocus();
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
          break;
      }
    }
    QCOMPARE(window.seen, seen);
  }

  void noMainWindow() {
    SelfServiceItemForm card;
    QVERIFY(!card.connectToMainWindow());
  }

  void keys_data() {
    AddToggleKeyRows();
    QTest::newRow("Down") << int(Qt::Key_Down) << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false;
  }

  // None of the keys goes on to the window.
  void keys() {
    QFETCH(int, key);
    QFETCH(bool, toggles);
    Host host;
    QVERIFY(QTest::qWaitForWindowActive(&host));
    CheckKeyToggle(host.card, [&] { return host.card->isExpanded(); }, key, toggles);
    // Every key, toggling or not, stops at the card; none reaches Host.
    QCOMPARE(host.keys, 0);
  }

  void mouse_data() { AddMouseButtonRows(); }

  void mouse() {
    QFETCH(int, button);
    Host host;
    // Presses labelExpiry, which is part of the face, with the button given by each row.
    CheckMouseToggle(host.card, [&] { return host.card->isExpanded(); }, "labelExpiry", button);
  }

  // A press on a revoked card's disabled Revoke button neither acts nor
  // closes the card.
  void pressOnDisabledRevoke() {
    Host host;
    // A revoked card with neither description nor expiry.
    host.card->setCertificate(Cert(nullptr, nullptr, "2025-06-10T08:30:00Z"), false, kNow);
    host.card->animateOptions(true);
    QSignalSpy revokes(host.card, &SelfServiceItemForm::pushButtonRevokeClicked);
    QTest::mouseClick(Child<IconButton>(host.card, "pushButtonRevoke"), Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(revokes.size(), 0);
    QVERIFY(host.card->isExpanded());
  }

  void slide_data() { AddSlideRows(); }

  void slide() {
    QFETCH(QString, steps);
    QFETCH(bool, open);
    Host host;
    CheckSlide(
        host.card, host.card->slider(), [&](bool o) { host.card->animateOptions(o); }, steps, open);
    QCOMPARE(host.card->isExpanded(), open);
    // When open, the face moves 100 left in the 330-wide card and the 100-wide panel fills x 230
    // to 330.
    QCOMPARE(host.card->slider()->places().faceShifted, QRect(-100, 0, 330, 120));
    QCOMPARE(host.card->slider()->places().panelShown, QRect(230, 0, 100, 120));
  }

  // A list narrowed by its scroll bar narrows the card: face, bar and panel
  // follow, open or closed, and right to left the face stays while the panel
  // covers its far end.
  void followsItsWidth_data() {
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("closed") << false << false;
    QTest::newRow("open") << true << false;
    QTest::newRow("closed, right to left") << false << true;
    QTest::newRow("open, right to left") << true << true;
  }

  void followsItsWidth() {
    QFETCH(bool, openFirst);
    QFETCH(bool, rightToLeft);
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Host host;
    SelfServiceItemForm* card = host.card;
    card->setCertificate(Cert("Anna's laptop", "2026-01-31T23:00:00Z"), false, kNow);
    CardSlider* slider = card->slider();
    if (openFirst) {
      card->animateOptions(true);
      QTRY_COMPARE(slider->animation()->state(), QAbstractAnimation::Stopped);
    }
    host.setFixedWidth(316);
    // The card fills the host less its left and right margins, taken as equal.
    QTRY_COMPARE(card->width(), 316 - 2 * host.layout()->contentsMargins().left());
    const int w = card->width();
    // Switches to the other state after the width change, so the final places are computed from
    // the new width.
    card->animateOptions(!openFirst);
    QTRY_COMPARE(slider->animation()->state(), QAbstractAnimation::Stopped);
    const bool open = !openFirst;
    // Only an open card in left-to-right shifts its face, by the panel's 100 pixels; right to
    // left, the face stays put.
    const int shift = open && !rightToLeft ? 100 : 0;
    QCOMPARE(slider->face()->geometry(), QRect(-shift, 0, w, 120));
    // When closed, the panel waits just past the right edge, at x equal to w.
    QCOMPARE(slider->panel()->geometry(), open ? QRect(w - 100, 0, 100, 120) : QRect(w, 0, 100, 120));
    // The expiry bar stays where it stands on the card, ending at an open
    // panel.
    auto* bar = Child<QWidget>(card, "horizontalWidget");
    // The bar's place on the card is its face-relative geometry moved by the face's offset. It
    // sits at x 1, y 79, 40 high, and is w - 2 wide when closed or w - 101 wide ending at the open
    // panel.
    QCOMPARE(bar->geometry().translated(slider->face()->pos()), QRect(1, 79, open ? w - 101 : w - 2, 40));
    auto* expiry = Child<QLabel>(card, "labelExpiry");
    QVERIFY(expiry->geometry().right() <= bar->width() - 1);
  }

  void slideRightToLeft_data() { AddSlideRows(); }

  void slideRightToLeft() {
    QFETCH(QString, steps);
    QFETCH(bool, open);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Host host;
    CheckSlide(
        host.card, host.card->slider(), [&](bool o) { host.card->animateOptions(o); }, steps, open);
  }

  void focusPolicies() {
    SelfServiceItemForm card;
    auto* face = Child<QWidget>(&card, "widgetCard");
    auto* revoke = Child<QWidget>(&card, "pushButtonRevoke");
    // Turning focus off and back on restores tab focus to the face and strong focus to Revoke.
    card.disableKeyboardFocus();
    QCOMPARE(face->focusPolicy(), Qt::NoFocus);
    QCOMPARE(revoke->focusPolicy(), Qt::NoFocus);
    card.enableKeyboardFocus();
    QCOMPARE(face->focusPolicy(), Qt::TabFocus);
    QCOMPARE(revoke->focusPolicy(), Qt::StrongFocus);
  }
};

QTEST_MAIN(CredentialCardTest)
#include "credential_card_test.moc"
