// The cards' tooltips: a service's text shows literally, and a screen reader
// gets the same plain text as the widget's description, never the tooltip's
// HTML.
#include <QAccessible>
#include <QJsonObject>
#include <QtTest>

#include <ctime>
#include <memory>

#include "profileitemform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

// Markup, an ampersand and a line break, as a service might send them.
const QString kServiceText = QStringLiteral("<b>Anna</b> & Bob's\nlaptop");
const QDateTime kNow(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC);
const char kValidTo[] = "2026-01-31T23:00:00Z";

// A tooltip's rich text as a reader sees it: its line break as one.
QString ShownLines(const QString& tooltip) {
  return ShownTooltip(tooltip).replace(QChar::LineSeparator, QLatin1Char('\n'));
}

QString Description(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Description) : QStringLiteral("(no interface)");
}

}  // namespace

class CardTooltipsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitUiResources();
    UseTimeZone("Europe/Berlin");
  }

  void plainTextTooltips_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("text");
    QTest::newRow("profile card SSID") << "profile" << "labelSSIDName" << kServiceText;
    QTest::newRow("profile card Refresh") << "profile" << "pushButtonRefresh" << "Refresh";
    QTest::newRow("credential card device name") << "credential" << "labelDeviceName" << kServiceText;
    QTest::newRow("credential card expiry")
        << "credential" << "labelExpiry"
        << SelfServiceItemForm::timeText(SelfServiceItemForm::parseTime(QLatin1String(kValidTo)));
  }

  void plainTextTooltips() {
    QFETCH(QString, card);
    QFETCH(QString, widget);
    QFETCH(QString, text);
    std::unique_ptr<QWidget> form;
    if (card == "profile") {
      auto* profile = new ProfileItemForm;
      form.reset(profile);
      profile->setProfile(QJsonObject{{"index", 0}, {"friendlyname", kServiceText}, {"ssid", "net"}});
    } else {
      auto* credential = new SelfServiceItemForm;
      form.reset(credential);
      credential->setCertificate(
          QJsonObject{{"device_identifier", "d1"}, {"device_description", kServiceText}, {"valid_to", kValidTo}},
          false, kNow);
    }
    auto* target = Child<QWidget>(form.get(), qPrintable(widget));
    QVERIFY(target);
    QVERIFY(Qt::mightBeRichText(target->toolTip()));
    QCOMPARE(ShownLines(target->toolTip()), text);
    QCOMPARE(Description(target), text);
  }
};

QTEST_MAIN(CardTooltipsTest)
#include "card_tooltips_test.moc"
