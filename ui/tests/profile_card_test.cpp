// The profile card and the icon button: filling from a profile object, the
// last-updated and expiry wording on a fixed clock, the slide of the options
// panel, keyboard and mouse toggling, and the order of its signals.
#include <QBoxLayout>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <ctime>
#include <memory>

#include "cardslider.h"
#include "iconbutton.h"
#include "profileitemform.h"
#include "slide_table.h"
#include "ui_test_support.h"

namespace {

constexpr qint64 kUnsetTime = -62135596800;  // the engine's start of year 1

// Turns a wall-clock time in the process's local zone into epoch seconds, so rows can be written
// as local times. The zone is Europe/Berlin, set in initTestCase, and the rows about the spring
// and autumn clock changes only hold for that zone.
qint64 Local(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch();
}

// QJsonDocument::fromJson gives a null document for text that does not parse, and object() on a
// null document is empty, so bad JSON yields an empty profile rather than an error.
QJsonObject Profile(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A card in a shown window, as the list holds it.
struct ShownCard {
  // Declared before card so it is built first and can parent the card. The window owns the card
  // through Qt's parent chain and deletes it when ShownCard goes away.
  QWidget window;
  ProfileItemForm* card;
  // The layout stretches the card to the window's width. slide() compares fixed rectangles, so
  // changing this size or the layout can change what those checks see.
  ShownCard() {
    auto* layout = new QVBoxLayout(&window);
    card = new ProfileItemForm(&window);
    layout->addWidget(card);
    window.resize(353, 200);
    window.show();
  }
};

}  // namespace

// Each private slot is a QTest test function, and a slot ending in _data fills the rows that the
// same-named slot reads with QFETCH. initTestCase runs once before all tests, and cleanup runs
// after each test function and each data row.
class ProfileCardTest : public QObject {
  Q_OBJECT

 private slots:
  // The zone must be set before any row computes local times, because the _data slots call Local()
  // as they build their rows.
  void initTestCase() {
    InitUiResources();
    UseTimeZone("Europe/Berlin");
  }

  // Undoes the clock that accessibleName injects and the right-to-left direction that the RTL
  // tests set, so neither leaks into later tests.
  void cleanup() {
    ProfileItemForm::setClock({});
    QApplication::setLayoutDirection(Qt::LeftToRight);
  }

  // The expected texts fix the wording. Rows count whole calendar days, then weeks as days divided
  // by 7 (13 → 1, 14 → 2, 29 → 4), and from 30 days on they show the short date of the update.
  void lastUpdated_data() {
    QTest::addColumn<qint64>("updated");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("text");
    const qint64 noon = Local(2025, 6, 15, 12, 0);
    // Subtracts whole 86400-second days from noon on June 15, which Berlin keeps outside any clock
    // change, so each value is noon on an earlier date. For example, 30 days back is May 16, and
    // 400 days back is 2024-05-11 (365 days to 2024-06-15, then 35 more).
    const auto back = [](int days) { return Local(2025, 6, 15 - 0, 12, 0) - qint64(days) * 86400; };
    QTest::newRow("0 days") << back(0) << noon << "Last updated: today";
    QTest::newRow("1 day") << back(1) << noon << "Last updated: yesterday";
    QTest::newRow("2 days") << back(2) << noon << "Last updated: 2 days ago";
    QTest::newRow("6 days") << back(6) << noon << "Last updated: 6 days ago";
    QTest::newRow("7 days") << back(7) << noon << "Last updated: 1 week ago";
    QTest::newRow("8 days") << back(8) << noon << "Last updated: 1 weeks ago";
    QTest::newRow("13 days") << back(13) << noon << "Last updated: 1 weeks ago";
    QTest::newRow("14 days") << back(14) << noon << "Last updated: 2 weeks ago";
    QTest::newRow("29 days") << back(29) << noon << "Last updated: 4 weeks ago";
    QTest::newRow("30 days") << back(30) << noon
                             << "Last updated: " + ProfileItemForm::shortDate(QDate(2025, 5, 16));
    QTest::newRow("400 days") << back(400) << noon
                              << "Last updated: " + ProfileItemForm::shortDate(QDate(2024, 5, 11));
    // The two midnight rows show that the count is by calendar date, not elapsed time: 20 minutes
    // across midnight reads "yesterday", while 23 h 40 min within one date reads "today".
    QTest::newRow("23:50 yesterday at 00:10") << Local(2025, 6, 14, 23, 50) << Local(2025, 6, 15, 0, 10)
                                              << "Last updated: yesterday";
    QTest::newRow("00:10 today at 23:50") << Local(2025, 6, 15, 0, 10) << Local(2025, 6, 15, 23, 50)
                                          << "Last updated: today";
    // 24 hours across the spring change span two calendar days.
    QTest::newRow("across spring forward") << Local(2025, 3, 29, 23, 30) << Local(2025, 3, 31, 0, 30)
                                           << "Last updated: 2 days ago";
    // 24 h 40 min inside the 25-hour autumn day is still today.
    QTest::newRow("inside the autumn day") << Local(2025, 10, 26, 0, 10) << Local(2025, 10, 26, 23, 50)
                                           << "Last updated: today";
    // Zero, the exact year-1 value and a time 100 days into year 1 all give empty text. The unset
    // check therefore covers more than equality with kUnsetTime.
    QTest::newRow("unset 0") << qint64(0) << noon << "";
    QTest::newRow("unset, start of year 1") << kUnsetTime << noon << "";
    QTest::newRow("unset, inside year 1") << kUnsetTime + 100 * 86400 << noon << "";
    // Times after "now", even a month later, read "today" rather than a negative count.
    QTest::newRow("future, 3 days") << noon + 3 * 86400 << noon << "Last updated: today";
    QTest::newRow("future, same day next month") << Local(2025, 7, 15, 12, 0) << noon << "Last updated: today";
  }

  // lastUpdatedText takes "now" as an argument, so these rows need no setClock.
  void lastUpdated() {
    QFETCH(qint64, updated);
    QFETCH(qint64, now);
    QFETCH(QString, text);
    QCOMPARE(ProfileItemForm::lastUpdatedText(updated, QDateTime::fromSecsSinceEpoch(now)), text);
  }

  // Runs in its own ctest entries, one per LANG, since Qt reads the system
  // locale once per process.
  void monthNames_data() {
    // Every locale's rows are listed in each run, and monthNames skips those that do not match the
    // process's system locale.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // "C" and en_US expect the same text, so one loop adds both sets.
    for (const char* english : {"C", "en_US"}) {
      QTest::addRow("%s Aug", english) << english << QDate(2026, 8, 5) << "Aug 5,2026";
      QTest::addRow("%s Mar", english) << english << QDate(2025, 3, 1) << "Mar 1,2025";
      QTest::addRow("%s Dec", english) << english << QDate(2024, 12, 31) << "Dec 31,2024";
    }
    QTest::newRow("de_DE Aug") << "de_DE" << QDate(2026, 8, 5) << "Aug. 5,2026";
    QTest::newRow("de_DE Mar") << "de_DE" << QDate(2025, 3, 1) << "März 1,2025";
    QTest::newRow("de_DE Dec") << "de_DE" << QDate(2024, 12, 31) << "Dez. 31,2024";
  }

  void monthNames() {
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    // When the runner names the locale it meant to set, the test first proves the process really
    // got it. Otherwise a run that fell back to another locale would pass by skipping every row.
    const QString expected = qEnvironmentVariable("PALVINE_EXPECT_LOCALE");
    if (!expected.isEmpty()) QCOMPARE(QLocale::system().name(), expected);
    const QString system = QLocale::system().name();
    // "C" counts as matched whenever the system language is C, even if name() reports something
    // else.
    if (system != locale && !(locale == QLatin1String("C") && QLocale::system().language() == QLocale::C)) {
      QSKIP("another locale's row");
    }
    QCOMPARE(ProfileItemForm::shortDate(date), text);
    // 9:00 local on the row's date, fed to all three texts so they share one formatting path.
    const qint64 seconds = QDateTime(date, QTime(9, 0), Qt::LocalTime).toSecsSinceEpoch();
    QCOMPARE(ProfileItemForm::expiryText(seconds), "Expires on " + text);
    // "Now" is 45 days later, past the 30-day threshold seen in lastUpdated, so the last-updated
    // text is also the short date.
    QCOMPARE(ProfileItemForm::lastUpdatedText(seconds, QDateTime(date.addDays(45), QTime(9, 0))),
             "Last updated: " + text);
  }

  // One row per profile shape: the expected badge, name text, tooltip, whether the warning and
  // revoked marks show, whether More is enabled, and the expiry line.
  void fill_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("revokedMark");
    QTest::addColumn<bool>("moreEnabled");
    QTest::addColumn<QString>("expiry");
    const QString aug5 = "Expires on " + ProfileItemForm::shortDate(QDate(2026, 8, 5));
    // "updated": 0 is unset, and the badge is the first character of the friendly name, which is
    // also the tooltip.
    QTest::newRow("plain")
        << QByteArray(R"({"index": 3, "organization": "Acme", "friendlyname": "Home", "ssid": "home-wifi",
                         "updated": 0, "expires": 1785920400})")
        << 3 << "H" << "home-wifi" << "Home" << false << false << true << aug5;
    // Revoked replaces the expiry date with "Revoked" and disables More, but it does not show the
    // warning.
    QTest::newRow("revoked") << QByteArray(R"({"index": 1, "friendlyname": "Home", "ssid": "s",
                                               "expires": 1785920400, "isrevoked": true})")
                             << 1 << "H" << "s" << "Home" << false << true << false << "Revoked";
    // Expired shows the warning but keeps the date.
    QTest::newRow("expired") << QByteArray(R"({"index": 0, "friendlyname": "Home", "ssid": "s",
                                               "expires": 1785920400, "isexpired": true})")
                             << 0 << "H" << "s" << "Home" << true << false << true << aug5;
    // With no "expires" key the expiry line is empty.
    QTest::newRow("auth failed") << QByteArray(R"({"index": 0, "friendlyname": "Home", "ssid": "s",
                                                   "isauthfailed": true})")
                                 << 0 << "H" << "s" << "Home" << true << false << true << "";
    // With both flags set, the revoked rules win for the expiry line and More, and the warning
    // still shows.
    QTest::newRow("expired and revoked") << QByteArray(R"({"index": 2, "friendlyname": "H", "ssid": "s",
                                                           "isexpired": true, "isrevoked": true})")
                                         << 2 << "H" << "s" << "H" << true << true << false << "Revoked";
    // An empty friendly name and SSID fall back to the organization for the badge, the name and
    // the tooltip.
    QTest::newRow("organisation for name and SSID")
        << QByteArray(R"({"index": 0, "organization": "Acme", "friendlyname": "", "ssid": ""})") << 0 << "A"
        << "Acme" << "Acme" << false << false << true << "";
    // With no names at all the badge is a single space, not empty.
    QTest::newRow("all empty") << QByteArray(R"({"index": 0})") << 0 << " " << "" << "" << false << false << true
                               << "";
    // A missing index reads as -1.
    QTest::newRow("no index") << QByteArray(R"({"friendlyname": "x", "ssid": "y"})") << -1 << "x" << "y" << "x"
                              << false << false << true << "";
    // The first character is a surrogate pair, and the badge must hold both UTF-16 units, not just
    // the first.
    QTest::newRow("emoji name keeps its whole first character")
        << QByteArray(R"({"index": 0, "friendlyname": "\ud83d\ude00 Net", "ssid": "y"})") << 0
        << QString::fromUtf8("\xF0\x9F\x98\x80") << "y" << QString::fromUtf8("\xF0\x9F\x98\x80 Net") << false
        << false << true << "";
    // The texts are compared character for character, so markup is neither rendered nor escaped,
    // and the badge is the literal '<'.
    QTest::newRow("HTML-looking texts shown as typed")
        << QByteArray(R"({"index": 0, "friendlyname": "<i>y</i> &amp;", "ssid": "<b>x</b>"})") << 0 << "<"
        << "<b>x</b>" << "<i>y</i> &amp;" << false << false << true << "";
    // The engine's unset time in "expires" gives an empty expiry line, the same as a missing key.
    QTest::newRow("unset expiry from the engine")
        << QByteArray(R"({"index": 0, "friendlyname": "n", "ssid": "s", "expires": -62135596800})") << 0 << "n"
        << "s" << "n" << false << false << true << "";
  }

  void fill() {
    QFETCH(QByteArray, json);
    QFETCH(int, index);
    QFETCH(QString, badge);
    QFETCH(QString, ssid);
    QFETCH(QString, tooltip);
    QFETCH(bool, warning);
    QFETCH(bool, revokedMark);
    QFETCH(bool, moreEnabled);
    QFETCH(QString, expiry);
    ProfileItemForm card;
    card.setProfile(Profile(json));
    QCOMPARE(card.profileIndex(), index);
    auto* ssidLabel = Child<QLabel>(&card, "labelSSIDName");
    auto* initial = Child<QLabel>(&card, "labelInitial");
    auto* expiryLabel = Child<QLabel>(&card, "labelExpiry");
    auto* more = Child<IconButton>(&card, "pushButtonMore");
    QVERIFY(ssidLabel && initial && expiryLabel && more);
    // All four labels must be plain text, which is what keeps markup in a profile name from being
    // interpreted.
    for (QLabel* label : {ssidLabel, initial, expiryLabel, Child<QLabel>(&card, "labelLastUpdated")}) {
      QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(initial->text(), badge);
    QCOMPARE(ssidLabel->text(), ssid);
    QCOMPARE(card.ssidText(), ssid);
    QCOMPARE(ShownTooltip(ssidLabel->toolTip()), tooltip);
    QCOMPARE(!Child<QLabel>(&card, "labelWarning")->isHidden(), warning);
    QCOMPARE(!Child<QLabel>(&card, "labelRevoke")->isHidden(), revokedMark);
    // isEnabledTo(parent) tests only the button's own enabled state, so the card's state does not
    // mask it.
    QCOMPARE(more->isEnabledTo(more->parentWidget()), moreEnabled);
    // The stylesheet is compared as exact text, so any change in spacing or colour spelling breaks
    // this check.
    QCOMPARE(more->styleSheet(), moreEnabled ? QStringLiteral("color: white;") : QStringLiteral("color: #404040;"));
    QCOMPARE(expiryLabel->text(), expiry);
  }

  // The face is light grey over the whole card, the bar below it white.
  void faceColours() {
    ProfileItemForm card;
    const QImage image = RenderOnWhite(&card);
    for (int x : {5, 160, 320}) {
      // Samples three points along y = 5, each within 2 of (242, 242, 242). Rendering on white
      // makes any transparent gap show up as a mismatch.
      QVERIFY2(Near(image.pixelColor(x, 5), QColor(242, 242, 242), 2), qPrintable(ColourText(image.pixelColor(x, 5))));
    }
  }

  void longSsidIsElided() {
    ProfileItemForm card;
    // Sixty wide glyphs are far more than 200 px can hold, so eliding is forced.
    const QString ssid = QString(60, 'W');
    card.setProfile(QJsonObject{{"index", 0}, {"friendlyname", "Campus"}, {"ssid", ssid}});
    auto* label = Child<QLabel>(&card, "labelSSIDName");
    // The shown text must be a prefix of the SSID followed by U+2026, must fit in 200 px, and the
    // tooltip keeps the friendly name.
    QVERIFY(card.ssidText().endsWith(QChar(0x2026)));
    QVERIFY(ssid.startsWith(card.ssidText().chopped(1)));
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(card.ssidText()) <= 200);
    QCOMPARE(ShownTooltip(label->toolTip()), QStringLiteral("Campus"));
  }

  void accessibleName() {
    // Fixes "now" at noon on June 15 for cards that read the clock while filling. cleanup clears
    // it.
    ProfileItemForm::setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(12, 0)); });
    ProfileItemForm card;
    card.setProfile(QJsonObject{{"index", 0},
                                {"friendlyname", "Home"},
                                {"ssid", "home-wifi"},
                                {"updated", Local(2025, 6, 15, 8, 0)},
                                {"expires", Local(2026, 8, 5, 9, 0)}});
    // Updated at 8:00 on the same date reads "today", and the sentences end in ". " in a fixed
    // order.
    QCOMPARE(Child<QWidget>(&card, "widgetCard")->accessibleName(),
             "home-wifi. Last updated today. Expires on " + ProfileItemForm::shortDate(QDate(2026, 8, 5)) + ". ");
    // A second setProfile replaces the whole name. With no expiry the expiry sentence drops out,
    // and June 12 against June 15 reads "3 days ago".
    card.setProfile(QJsonObject{{"index", 0}, {"ssid", "net"}, {"updated", Local(2025, 6, 12, 8, 0)}});
    QCOMPARE(Child<QWidget>(&card, "widgetCard")->accessibleName(), QStringLiteral("net. Last updated 3 days ago. "));
  }

  // The button takes the translation of "Refresh?" cut before its last ASCII
  // question mark; the catalogues' own rows, then the rule's edges.
  void refreshButtonText_data() {
    QTest::addColumn<QString>("locale");       // a catalogue, or empty for `question`
    QTest::addColumn<QString>("question");     // the translation, when no catalogue
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US") << "en_US" << "" << "Refresh";
    QTest::newRow("de_DE") << "de_DE" << "" << "Aktualisieren";
    QTest::newRow("fr_FR keeps the blank") << "fr_FR" << "" << "Actualiser ";
    QTest::newRow("es_ES") << "es_ES" << "" << "Actualizar";
    QTest::newRow("ar_SA") << "ar_SA" << "" << QString::fromUtf8("\xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAB");
    QTest::newRow("ja_JP") << "ja_JP" << "" << QString::fromUtf8("\xE6\x9B\xB4\xE6\x96\xB0");
    QTest::newRow("no ASCII mark: whole")
        << "" << QString::fromUtf8("\xE6\x9B\xB4\xE6\x96\xB0\xEF\xBC\x9F") << QString::fromUtf8("\xE6\x9B\xB4\xE6\x96\xB0\xEF\xBC\x9F");
    // Only the last ASCII '?' is removed, so an earlier one stays.
    QTest::newRow("cut at the last mark") << "" << "Now? Refresh?" << "Now? Refresh";
  }

  void refreshButtonText() {
    QFETCH(QString, locale);
    QFETCH(QString, question);
    QFETCH(QString, text);
    // A catalogue of one message, for the rule's edges.
    struct OneMessage : QTranslator {
      QString question;
      // Reports itself as not empty even though no catalogue file was loaded into it.
      bool isEmpty() const override { return false; }
      QString translate(const char* context, const char* source, const char*, int) const override {
        return qstrcmp(context, "ProfileItemForm") == 0 && qstrcmp(source, "Refresh?") == 0 ? question : QString();
      }
    } oneMessage;
    oneMessage.question = question;
    QTranslator catalogue;
    QTranslator* translator = &oneMessage;
    // A named locale loads its compiled catalogue from resources, and a missing file fails the
    // row. Without a locale, the one-message translator is used.
    if (!locale.isEmpty()) {
      QVERIFY(catalogue.load(":/i18n/palvine-ui_" + locale));
      translator = &catalogue;
    }
    // The translator is present only while the card is built and filled. It is removed before the
    // checks so it cannot affect later tests.
    QApplication::installTranslator(translator);
    ProfileItemForm card;
    card.setProfile(QJsonObject{{"index", 0}});
    QApplication::removeTranslator(translator);
    auto* refresh = Child<IconButton>(&card, "pushButtonRefresh");
    QCOMPARE(refresh->buttonText(), text);
    QCOMPARE(ShownTooltip(refresh->toolTip()), text);
  }

  void slide_data() { AddSlideRows(); }

  void slide() {
    QFETCH(QString, steps);
    QFETCH(bool, open);
    ShownCard shown;
    // The lambda forwards each open or close step of the row to toggleOptions.
    CheckSlide(shown.card, shown.card->slider(), [&](bool o) { shown.card->toggleOptions(o); }, steps, open);
    QCOMPARE(shown.card->isOpen(), open);
    // Open, the panel is 100 px wide at x 230, and the 330 px face is shifted left by exactly the
    // panel's width. The panel's right edge at 230 + 100 = 330 equals the face's width.
    QCOMPARE(shown.card->slider()->places().panelShown, QRect(230, 0, 100, 160));
    QCOMPARE(shown.card->slider()->places().faceShifted, QRect(-100, 0, 330, 160));
  }

  void slideRightToLeft_data() { AddSlideRows(); }

  void slideRightToLeft() {
    QFETCH(QString, steps);
    QFETCH(bool, open);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ShownCard shown;
    // Only the sequence of steps is checked here, not the rectangles.
    CheckSlide(shown.card, shown.card->slider(), [&](bool o) { shown.card->toggleOptions(o); }, steps, open);
  }

  // Opening slides the face away from the panel; the name, whatever its
  // script, keeps to the badge's side and so stays in view in both directions.
  void nameStaysInViewWhenOpen_data() {
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
  }

  void nameStaysInViewWhenOpen() {
    QFETCH(bool, rightToLeft);
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    ShownCard shown;
    shown.card->setProfile(QJsonObject{{"index", 0}, {"ssid", "home-wifi"}});
    shown.card->toggleOptions(true);
    // Waits for the slide to finish before measuring, because mid-animation positions would vary.
    QTRY_COMPARE(shown.card->slider()->animation()->state(), QAbstractAnimation::Stopped);
    auto* name = Child<QLabel>(shown.card, "labelSSIDName");
    const int width = QFontMetrics(name->font()).horizontalAdvance(name->text());
    const QRect box = name->contentsRect();
    // A right-aligned name starts at the box's right edge minus the text width, and a left-aligned
    // one starts at its left edge.
    const int start = name->alignment() & Qt::AlignRight ? box.right() - width : box.left();
    const QPoint left = name->mapTo(shown.card, QPoint(start, 0));
    const QPoint right = name->mapTo(shown.card, QPoint(start + width, 0));
    // Both ends of the drawn name must lie between the card's left edge and the panel's left edge.
    QVERIFY2(left.x() >= 0 && right.x() <= shown.card->slider()->places().panelShown.left(),
             qPrintable(QStringLiteral("name spans %1..%2").arg(left.x()).arg(right.x())));
  }

  // Every open request names the card, also when it is open already; a close
  // names nothing.
  void selectionOnEveryOpen() {
    ProfileItemForm card;
    card.setProfile(QJsonObject{{"index", 4}});
    // Two opens give two signals, even though the second finds the card already open. The two
    // closes give none, and the last signal carries index 4.
    QSignalSpy selected(&card, &ProfileItemForm::on_ProfileSelected);
    card.toggleOptions(true);
    card.toggleOptions(true);
    card.toggleOptions(false);
    card.toggleOptions(false);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(1).at(0).toInt(), 4);
  }

  // Each action first names the card's own profile.
  void signalOrder_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("Refresh") << "pushButtonRefresh" << QStringList{"selected 7", "refresh"};
    QTest::newRow("Delete") << "pushButtonDelete" << QStringList{"selected 7", "delete"};
    QTest::newRow("More") << "pushButtonMore" << QStringList{"selected 7", "more"};
  }

  void signalOrder() {
    QFETCH(QString, button);
    QFETCH(QStringList, emitted);
    ShownCard shown;
    ProfileItemForm* card = shown.card;
    card->setProfile(QJsonObject{{"index", 7}});
    // The card is opened before connecting, so the selection emitted by opening is not recorded
    // and only the click's own signals are.
    card->toggleOptions(true);
    QStringList seen;
    connect(card, &ProfileItemForm::on_ProfileSelected, this, [&](int i) { seen << QStringLiteral("selected %1").arg(i); });
    connect(card, &ProfileItemForm::pushButtonRefreshClicked, this, [&] { seen << "refresh"; });
    connect(card, &ProfileItemForm::pushButtonDeleteClicked, this, [&] { seen << "delete"; });
    connect(card, &ProfileItemForm::pushButtonMoreClicked, this, [&] { seen << "more"; });
    auto* target = Child<IconButton>(card, qPrintable(button));
    QVERIFY(target);
    // (50, 20) lands inside the button.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(seen, emitted);
    QVERIFY(card->isOpen());
    // A closing card's buttons act on nothing.
    card->toggleOptions(false);
    seen.clear();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(seen, QStringList());
    QVERIFY(!card->isOpen());
  }

  void keys_data() {
    AddToggleKeyRows();
    // Tab moves focus and must not toggle the card.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
  }

  void keys() {
    QFETCH(int, key);
    QFETCH(bool, toggles);
    ShownCard shown;
    // Key events reach the focused widget only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    CheckKeyToggle(shown.card, [&] { return shown.card->isOpen(); }, key, toggles);
  }

  // Space on a focused option button presses the button, not the card.
  void spaceOnAnOptionButton() {
    ShownCard shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    shown.card->toggleOptions(true);
    QSignalSpy refreshes(shown.card, &ProfileItemForm::pushButtonRefreshClicked);
    auto* refresh = Child<IconButton>(shown.card, "pushButtonRefresh");
    refresh->setFocus();
    // The key goes to the button, which fires once, and the card stays open.
    QTest::keyClick(refresh, Qt::Key_Space);
    QCOMPARE(refreshes.size(), 1);
    QVERIFY(shown.card->isOpen());
  }

  void mouse_data() { AddMouseButtonRows(); }

  void mouse() {
    QFETCH(int, button);
    ShownCard shown;
    // Clicks on the SSID label toggle the card.
    CheckMouseToggle(shown.card, [&] { return shown.card->isOpen(); }, "labelSSIDName", button);
  }

  // A press on a disabled option button (a revoked profile's More) neither
  // acts nor closes the card.
  void pressOnDisabledMore() {
    ShownCard shown;
    // A revoked profile disables More, as in fill's revoked row.
    shown.card->setProfile(QJsonObject{{"index", 0}, {"isrevoked", true}});
    shown.card->toggleOptions(true);
    QSignalSpy more(shown.card, &ProfileItemForm::pushButtonMoreClicked);
    QTest::mouseClick(Child<IconButton>(shown.card, "pushButtonMore"), Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(more.size(), 0);
    QVERIFY(shown.card->isOpen());
  }

  void focusPolicies() {
    ProfileItemForm card;
    const char* names[] = {"widgetCard", "pushButtonRefresh", "pushButtonDelete", "pushButtonMore"};
    // Parallel to names, so the loop's bound of 4 is the length of both arrays. The card itself
    // gets TabFocus and the buttons StrongFocus.
    const Qt::FocusPolicy enabled[] = {Qt::TabFocus, Qt::StrongFocus, Qt::StrongFocus, Qt::StrongFocus};
    card.disableFocus();
    for (const char* name : names) QCOMPARE(Child<QWidget>(&card, name)->focusPolicy(), Qt::NoFocus);
    card.enableFocus();
    for (int i = 0; i < 4; ++i) QCOMPARE(Child<QWidget>(&card, names[i])->focusPolicy(), enabled[i]);
  }

  void iconButton() {
    QWidget host;
    int hostPresses = 0;
    // Counts the mouse presses that reach the host. It returns false, so the events still go on to
    // their target.
    struct PressCounter : QObject {
      int* count;
      explicit PressCounter(int* c) : count(c) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++*count;
        return false;
      }
    } counter(&hostPresses);
    host.installEventFilter(&counter);
    auto* button = new IconButton(&host);
    // The button's default object name and its "O" placeholder text apply until an icon is set.
    QCOMPARE(button->objectName(), QStringLiteral("IconButton"));
    auto* image = Child<QLabel>(button, "labelImage");
    QCOMPARE(image->text(), QStringLiteral("O"));
    button->setButtonIcon(QIcon(":/svg/res/raster/Trash-icon.svg"));
    // Setting an icon clears the placeholder text.
    QVERIFY(image->text().isEmpty());
    const QPixmap picture = image->pixmap(Qt::ReturnByValue);
    QVERIFY(!picture.isNull());
    // Dividing by the pixel ratio checks the logical size, so the check passes on high-DPI screens
    // too.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(24, 24));
    button->setButtonText("Delete");
    QCOMPARE(Child<QLabel>(button, "labelText")->text(), QStringLiteral("Delete"));
    host.show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    // Presses on the picture label and on the text label both count as clicks on the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 20));  // on the picture
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(60, 20));  // on the text
    QCOMPARE(clicks.size(), 2);
    button->setEnabled(false);
    // Once the button is disabled, a click adds nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(60, 20));
    QCOMPARE(clicks.size(), 2);
    // None of the three presses, the disabled one included, reaches the host.
    QCOMPARE(hostPresses, 0);
  }
};

// Builds main, which creates the application object and runs every private slot in order.
QTEST_MAIN(ProfileCardTest)
#include "profile_card_test.moc"
