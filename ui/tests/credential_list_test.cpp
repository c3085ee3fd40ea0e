// The credential list screen: its form, the load on a worker behind the
// spinner, the 30-day windows and the card order, the selection the window
// revokes by, the reload after a revocation and the keyboard under the revoke
// panel. The clock is fixed at 15 June 2025, 10:00 in Berlin.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>
#include <thread>

#include "fake_engine.h"
#include "mainwindow.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

const QDateTime kNow(QDate(2025, 6, 15), QTime(10, 0), Qt::LocalTime);
const QString kFound = QStringLiteral("Current device certificate found and moved to top");
const QString kNotFound = QStringLiteral("No current device certificate found");
const QString kNoIndex = QStringLiteral("Failed to retrieve index list of the network credential");
const QString kReloadFailed =
    QStringLiteral("Unable to retrieve the updated network credentials. Please try again later.");
const QString kFetching = QStringLiteral("Fetching Network Credentials. ");

// One credential as the engine lists it; a null text leaves the key out.
QJsonObject Cert(const QString& id, const QString& validTo = QStringLiteral("2026-01-31T23:00:00Z"),
                 const QString& revokedAt = QString(), bool current = false) {
  QJsonObject certificate{{"device_identifier", id}, {"device_description", "Device " + id}};
  if (!validTo.isNull()) certificate.insert("valid_to", validTo);
  if (!revokedAt.isNull()) certificate.insert("revoked_at", revokedAt);
  certificate.insert("current_device", current);
  return certificate;
}

QString List(const QList<QJsonObject>& certificates) {
  QJsonArray array;
  for (const QJsonObject& certificate : certificates) array.append(certificate);
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"certificates", array}}).toJson(QJsonDocument::Compact));
}

// This device, another current one, and one revoked five days ago.
QString ThreeDevices(const QString& revokedB = QString()) {
  return List({Cert("a"), Cert("me", "2025-12-01T00:00:00Z", "0001-01-01T00:00:00Z", true),
               Cert("b", "2025-11-01T00:00:00Z", revokedB), Cert("r", "2025-10-01T00:00:00Z", "2025-06-10T08:00:00Z")});
}

QStringList Order(const SelfServiceForm* list) {
  QStringList ids;
  for (const SelfServiceItemForm* card : list->cards()) ids << card->deviceIdentifier();
  return ids;
}

QStringList ScreenLogLines() {
  QStringList lines;
  for (const fake_engine::Call& call : fake_engine::CallsTo("Lib_Log")) {
    if (call.arguments[0] == "selfserviceform") {
      lines << QString::fromStdString(call.arguments[2]) + QStringLiteral(" @") + QString::fromStdString(call.arguments[3]);
    }
  }
  return lines;
}

size_t Loads() { return fake_engine::CallsTo("Lib_SSCertificateList").size(); }

bool WearsBadge(SelfServiceItemForm* card) {
  return card->findChild<QLabel*>("labelCurrentValid")->isVisibleTo(card) ||
         card->findChild<QLabel*>("labelCurrentExpired")->isVisibleTo(card);
}

// Counts the timer events that reach an object.
class TimerCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++count;
    return false;
  }
};

// The card signals' receiver when no main window exists.
class WindowStandIn : public QMainWindow {
  Q_OBJECT

 public slots:
  void pushButtonRevokeClicked() { ++revokes; }

 public:
  int revokes = 0;
};

}  // namespace

class CredentialListTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> mWindow;
  SelfServiceForm* mList = nullptr;

  // The window as the application shows it, with the credential list on the
  // fixed clock.
  bool BuildWindow() {
    mWindow = std::make_unique<MainWindow>();
    mWindow->show();
    if (!QTest::qWaitForWindowExposed(mWindow.get())) return false;
    mList = mWindow->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    if (!mList) return false;
    mList->setClock([] { return kNow; });
    return true;
  }

  // What More does: the profile chosen at `index`, which the engine's list
  // still names there, and its SSID, then the screen.
  void Open(int index = 2) {
    const QJsonObject profile{{"index", index},
                              {"organization", "Acme"},
                              {"ssid", "Office"},
                              {"updated", 1749981600},
                              {"expires", 1785920400}};
    const QJsonObject stored{{"count", index + 1}, {"profiles", QJsonArray{profile}}};
    fake_engine::SetText("Lib_ProfileList", QJsonDocument(stored).toJson().toStdString());
    mList->setChosenProfile(ProfileIdentity::fromListEntry(profile));
    mList->setSsidText(QStringLiteral("Office"));
    mWindow->showScreen(MainWindow::ScreenSelfService);
  }

  QWidget* Overlay() const { return mWindow->findChild<QWidget*>("popupScreen"); }

 private slots:
  void initTestCase() {
    InitUiResources();
    UseTimeZone("Europe/Berlin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }

  void init() {
    fake_engine::Reset();
    QVERIFY(BuildWindow());
  }

  void cleanup() {
    mWindow.reset();
    mList = nullptr;
  }

  void form() {
    SelfServiceForm list;
    QCOMPARE(list.size(), QSize(353, 595));
    QStringList stacking;
    for (QObject* child : list.children()) {
      if (child->isWidgetType()) stacking << child->objectName();
    }
    QCOMPARE(stacking, (QStringList{"labelNetworkCredential", "pushButtonsendLogs", "pushButtonAbout",
                                    "labelNetworkCredential_2", "labelNetworkCredential_3", "scrollArea",
                                    "widgetNoProfiles", "pushButtonBack2"}));
    QCOMPARE(list.findChild<QLabel*>("labelNetworkCredential_3")->text(),
             QStringLiteral("Below is a list of network credentials that have been issued to you for use on your "
                            "devices.If your device has been lost, or its security breached, you should revoke any "
                            "credentials that have been issued to it."));
    QCOMPARE(list.findChild<QLabel*>("labelNetworkCredential_2")->text(), QStringLiteral("Network Credentials"));
    QCOMPARE(SpokenName(list.findChild<QPushButton*>("pushButtonBack2")), QStringLiteral("Back"));
    QCOMPARE(SpokenName(list.findChild<QPushButton*>("pushButtonAbout")), QStringLiteral("About"));
    QCOMPARE(list.findChild<QScrollArea*>("scrollArea")->widget()->objectName(), QString());
    // Tab order: Back, Send Logs, About.
    QCOMPARE(list.findChild<QWidget*>("pushButtonBack2")->nextInFocusChain()->objectName(),
             QStringLiteral("pushButtonsendLogs"));
    QCOMPARE(list.findChild<QWidget*>("pushButtonsendLogs")->nextInFocusChain()->objectName(),
             QStringLiteral("pushButtonAbout"));
  }

  // Placed by hand, the screen mirrors itself under right-to-left.
  void rightToLeftMirrorsTheScreen() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    SelfServiceForm list;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QCOMPARE(list.findChild<QWidget*>("pushButtonBack2")->geometry(), QRect(353 - 1 - 50, 2, 50, 60));
    QCOMPARE(list.findChild<QWidget*>("pushButtonAbout")->geometry(), QRect(353 - 313 - 32, 16, 32, 30));
    QCOMPARE(list.findChild<QWidget*>("scrollArea")->geometry(), QRect(2, 143, 351, 431));
    auto* sendLogs = list.findChild<QWidget*>("pushButtonsendLogs");
    QVERIFY(list.findChild<QWidget*>("labelNetworkCredential")->geometry().left() > sendLogs->geometry().right());
  }

  // A name from the profile is plain text on one line; a long one ends in an
  // ellipsis, only when it needs more room than the title has up to Send
  // Logs; whole in the tooltip.
  void ssidTitle_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("tooLong");  // too long for the title in any font
    QTest::newRow("short") << "Office" << "Office" << false;
    QTest::newRow("markup") << "<img src=x>" << "<img src=x>" << false;
    QTest::newRow("about the room's width") << "DemoCorp-Secure" << "DemoCorp-Secure" << false;
    QTest::newRow("line break") << "Campus\nStaff" << "Campus Staff" << false;
    QTest::newRow("long") << "The quite long name of a campus network" << QString() << true;
    QTest::newRow("long, line break") << "The quite long name\nof a campus network" << QString() << true;
  }

  void ssidTitle() {
    QFETCH(QString, ssid);
    QFETCH(QString, line);
    QFETCH(bool, tooLong);
    SelfServiceForm list;
    list.setSsidText(ssid);
    auto* title = list.findChild<QLabel*>("labelNetworkCredential");
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QVERIFY(!title->text().contains(QLatin1Char('\n')) && !title->text().contains(QLatin1Char('\r')));
    const bool fits = !tooLong && title->fontMetrics().horizontalAdvance(line) <= title->width();
    if (fits) QCOMPARE(title->text(), line);
    if (!fits) QVERIFY(title->text().endsWith(QChar(0x2026)));
    const QFontMetrics metrics(title->font());
    QVERIFY(metrics.horizontalAdvance(title->text()) <= title->width());
    // The title reaches the flat Send Logs button, as wide as its text: the
    // room left beside it is a small gap.
    auto* sendLogs = list.findChild<QPushButton*>("pushButtonsendLogs");
    QCOMPARE(sendLogs->width(), sendLogs->sizeHint().width());
    QVERIFY(title->geometry().right() < sendLogs->x());
    QVERIFY(sendLogs->x() - title->geometry().right() <= 8);
    QCOMPARE(ShownTooltip(title->toolTip()), ssid);
  }

  // The translated header texts keep their ends in every catalogue.
  void headerFitsInEveryLocale_data() {
    QTest::addColumn<QString>("locale");
    for (const char* locale : kCatalogueLocales) QTest::newRow(locale) << locale;
  }

  void headerFitsInEveryLocale() {
    QFETCH(QString, locale);
    InstalledCatalogue catalogue(locale);
    QVERIFY(catalogue.loaded());
    SelfServiceForm list;
    auto* sendLogs = list.findChild<QPushButton*>("pushButtonsendLogs");
    QCOMPARE(sendLogs->text(), catalogue.translate("SelfServiceForm", "Send Logs"));
    QVERIFY(sendLogs->sizeHint().width() <= sendLogs->width());
    auto* about = list.findChild<QPushButton*>("pushButtonAbout");
    QVERIFY(sendLogs->geometry().right() < about->x());
    QVERIFY(list.findChild<QLabel*>("labelNetworkCredential")->geometry().right() < sendLogs->x());
    QCOMPARE(SpokenName(list.findChild<QPushButton*>("pushButtonBack2")), catalogue.translate("SelfServiceForm", "Back"));
  }

  // Which credentials show, in which order, with which log line, on the
  // fixed clock (today 2025-06-15).
  void population_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("badge");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("shown");  // "cards", "none kept" or "empty view"
    const QString cards = QStringLiteral("cards");
    QTest::newRow("this device moved to the top, the service's order kept")
        << List({Cert("a", "2026-02-01T00:00:00Z"), Cert("b", "2026-01-01T00:00:00Z"),
                 Cert("me", "2025-12-01T00:00:00Z", QString(), true), Cert("c", "2025-11-01T00:00:00Z")})
        << QStringList{"me", "a", "b", "c"} << true << kFound << cards;
    QTest::newRow("no credential marked as this device's")
        << List({Cert("a"), Cert("b")}) << QStringList{"a", "b"} << false << kNotFound << cards;
    QTest::newRow("revoked 30 days ago kept, 31 days dropped")
        << List({Cert("a"), Cert("r31", "2026-01-01T00:00:00Z", "2025-05-15T09:00:00Z"),
                 Cert("r30", "2026-01-01T00:00:00Z", "2025-05-16T09:00:00Z")})
        << QStringList{"a", "r30"} << false << kNotFound << cards;
    // 23:30 UTC is already the 16th in Berlin; the date written counts.
    QTest::newRow("revoked late on the 31st day by its written date")
        << List({Cert("a"), Cert("r", "2026-01-01T00:00:00Z", "2025-05-15T23:30:00Z")}) << QStringList{"a"} << false
        << kNotFound << cards;
    QTest::newRow("revoked in the future, and a revocation time without a date")
        << List({Cert("x", "2026-01-01T00:00:00Z", "someday"), Cert("r", "2026-01-01T00:00:00Z", "2025-06-01T00:00:00Z"),
                 Cert("f", "2026-01-01T00:00:00Z", "2025-07-01T00:00:00Z")})
        << QStringList{"f", "r", "x"} << false << kNotFound << cards;
    QTest::newRow("no revocation date: missing, empty or the zero time")
        << List({Cert("m"), Cert("e", "2026-01-01T00:00:00Z", ""), Cert("z", "2026-01-01T00:00:00Z",
                                                                           "0001-01-01T00:00:00Z")})
        << QStringList{"m", "e", "z"} << false << kNotFound << cards;
    QTest::newRow("the zero time in lower case is a revocation in year 1")
        << List({Cert("a"), Cert("z", "2026-01-01T00:00:00Z", "0001-01-01t00:00:00z")}) << QStringList{"a"} << false
        << kNotFound << cards;
    QTest::newRow("expired 30 days ago kept, 31 dropped, no expiry kept")
        << List({Cert("v31", "2025-05-15T12:00:00Z"), Cert("v30", "2025-05-16T12:00:00Z"), Cert("none", QString()),
                 Cert("bad", "soon")})
        << QStringList{"v30", "none", "bad"} << false << kNotFound << cards;
    // As texts +02:00 would sort first and .5 after the whole second.
    QTest::newRow("revocations latest first by instant: offsets and fractions")
        << List({Cert("plus2", "2026-01-01T00:00:00Z", "2025-06-10T10:00:00+02:00"),
                 Cert("frac", "2025-12-01T00:00:00Z", "2025-06-10T08:00:00.5Z"),
                 Cert("nine", "2025-11-01T00:00:00Z", "2025-06-10T09:00:00Z")})
        << QStringList{"nine", "frac", "plus2"} << false << kNotFound << cards;
    QTest::newRow("the same instant keeps the service's order")
        << List({Cert("z", "2026-01-01T00:00:00Z", "2025-06-10T08:00:00Z"),
                 Cert("plus2", "2025-12-01T00:00:00Z", "2025-06-10T10:00:00+02:00")})
        << QStringList{"z", "plus2"} << false << kNotFound << cards;
    QTest::newRow("this device's revoked credential among the revoked, without the badge")
        << List({Cert("me", "2026-01-01T00:00:00Z", "2025-06-14T00:00:00Z", true), Cert("a", "2025-10-01T00:00:00Z")})
        << QStringList{"a", "me"} << false << kNotFound << cards;
    QTest::newRow("every credential filtered out") << List({Cert("old", "2025-01-01T00:00:00Z")}) << QStringList{}
                                                   << false << kNotFound << "none kept";
    QTest::newRow("an empty list") << List({}) << QStringList{} << false << QString() << "empty view";
  }

  void population() {
    QFETCH(QString, answer);
    QFETCH(QStringList, order);
    QFETCH(bool, badge);
    QFETCH(QString, log);
    QFETCH(QString, shown);
    fake_engine::SetText("Lib_SSCertificateList", answer.toStdString());
    Open(2);
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenSelfService));
    QVERIFY(mWindow->mCredentialsLoaded);
    const auto calls = fake_engine::CallsTo("Lib_SSCertificateList");
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].arguments, std::vector<std::string>{"2"});
    QVERIFY(calls[0].thread != std::this_thread::get_id());
    QCOMPARE(Order(mList), order);
    if (!order.isEmpty()) QCOMPARE(WearsBadge(mList->cards().first()), badge);
    for (int i = 1; i < mList->cards().size(); ++i) QVERIFY(!WearsBadge(mList->cards().at(i)));
    QCOMPARE(ScreenLogLines(), log.isEmpty() ? QStringList() : QStringList{log + " @0"});
    QCOMPARE(mList->findChild<QScrollArea*>("scrollArea")->isVisible(), shown != "empty view");
    QCOMPARE(mList->findChild<QWidget*>("widgetNoProfiles")->isVisible(), shown == "empty view");
    for (SelfServiceItemForm* card : mList->cards()) QVERIFY(card->isVisible());
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    QVERIFY(!Overlay()->isVisible());
  }

  // An answer that is no credential list is a failed load: the cards shown
  // before stay, nothing is logged; on a reload the screen says so. The
  // engine's empty text (any failure, or no credentials) is one too.
  void answerThatIsNoList_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("the engine's empty text") << "";
    QTest::newRow("not JSON") << "Error fetching";
    QTest::newRow("an array") << "[]";
    QTest::newRow("no certificates member") << R"({"list":[]})";
    QTest::newRow("certificates not an array") << R"({"certificates":{}})";
    QTest::newRow("certificates null") << R"({"certificates":null})";
  }

  void answerThatIsNoList() {
    QFETCH(QString, answer);
    fake_engine::QueueText("Lib_SSCertificateList", ThreeDevices().toStdString());
    fake_engine::QueueText("Lib_SSCertificateList", answer.toStdString());
    fake_engine::QueueText("Lib_SSCertificateList", answer.toStdString());
    Open(2);
    QVERIFY(mWindow->mCredentialsLoaded);
    const QStringList before = Order(mList);
    QCOMPARE(before, (QStringList{"me", "a", "b", "r"}));
    mList->startRefreshTimer();
    QTRY_COMPARE(Loads(), size_t(2));
    QTRY_COMPARE(WindowToastTexts(mWindow.get()), QStringList{kReloadFailed});
    QVERIFY(!mWindow->mCredentialsLoaded);
    QCOMPARE(Order(mList), before);
    QCOMPARE(ScreenLogLines().size(), 1);
    // Shown anew (from the About screen with an index), the failure is the
    // window's to tell.
    mWindow->showScreen(MainWindow::ScreenProfiles);
    mWindow->showScreen(MainWindow::ScreenSelfService);
    QCOMPARE(Loads(), size_t(3));
    QVERIFY(!mWindow->mCredentialsLoaded);
    QCOMPARE(WindowToastTexts(mWindow.get()).size(), 1);
  }

  // The card the user opened is the one the window revokes; this device's
  // only when it is the first card and marked as this device's.
  void selection_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("reload");  // a second list, loaded after the openings
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("currentDevice");
    QTest::addColumn<QStringList>("open");  // cards open at the end
    QTest::addColumn<int>("errors");
    const QString three = ThreeDevices();
    QTest::newRow("nothing opened") << three << QStringList{} << QString() << -1 << false << QStringList{} << 0;
    QTest::newRow("this device") << three << QStringList{"me"} << QString() << 0 << true << QStringList{"me"} << 0;
    QTest::newRow("another device") << three << QStringList{"a"} << QString() << 1 << false << QStringList{"a"} << 0;
    QTest::newRow("a revoked card") << three << QStringList{"r"} << QString() << 3 << false << QStringList{"r"} << 0;
    QTest::newRow("opening another closes the first")
        << three << QStringList{"me", "b"} << QString() << 2 << false << QStringList{"b"} << 0;
    QTest::newRow("opening the open card again") << three << QStringList{"a", "a"} << QString() << 1 << false
                                                 << QStringList{"a"} << 0;
    QTest::newRow("first card without the mark")
        << List({Cert("me"), Cert("a")}) << QStringList{"me"} << QString() << 0 << false << QStringList{"me"} << 0;
    QTest::newRow("the same device in another list")
        << three << QStringList{"b"} << List({Cert("b"), Cert("c")}) << 0 << false << QStringList{} << 0;
    QTest::newRow("the device no longer listed")
        << three << QStringList{"b"} << List({Cert("c")}) << -1 << false << QStringList{} << 1;
  }

  void selection() {
    QFETCH(QString, answer);
    QFETCH(QStringList, opened);
    QFETCH(QString, reload);
    QFETCH(int, index);
    QFETCH(bool, currentDevice);
    QFETCH(QStringList, open);
    QFETCH(int, errors);
    fake_engine::SetText("Lib_SSCertificateList", answer.toStdString());
    Open(1);
    for (const QString& id : opened) {
      for (SelfServiceItemForm* card : mList->cards()) {
        if (card->deviceIdentifier() == id) card->animateOptions(true);
      }
    }
    if (!reload.isEmpty()) {
      fake_engine::SetText("Lib_SSCertificateList", reload.toStdString());
      mList->startRefreshTimer();
      QTRY_COMPARE(Loads(), size_t(2));
      QTRY_VERIFY(!mList->isRefreshPending());
    }
    QCOMPARE(mList->selectedDeviceIdentifier(), opened.isEmpty() ? QString() : opened.last());
    QStringList openCards;
    for (SelfServiceItemForm* card : mList->cards()) {
      if (card->isExpanded()) openCards << card->deviceIdentifier();
    }
    QCOMPARE(openCards, open);
    QCOMPARE(mList->indexOfSelectedCertificate(), index);
    QCOMPARE(mList->isSelectedCurrentDevice(), currentDevice);
    QCOMPARE(ScreenLogLines().filter(kNoIndex + " @2").size(), errors);
  }

  // Revoking another device: the reload 250 ms later shows its card among
  // the revoked, the others where they were; a reload that brings nothing
  // keeps the cards and says so.
  void reloadAfterRevokingAnotherDevice_data() {
    QTest::addColumn<QString>("reload");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("toasts");
    QTest::newRow("loaded") << ThreeDevices("2025-06-15T07:59:00Z") << QStringList{"me", "a", "b", "r"}
                            << QStringList{};
    QTest::newRow("the engine's empty text") << QString() << QStringList{"me", "a", "b", "r"}
                                             << QStringList{kReloadFailed};
  }

  void reloadAfterRevokingAnotherDevice() {
    QFETCH(QString, reload);
    QFETCH(QStringList, order);
    QFETCH(QStringList, toasts);
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    Open(1);
    SelfServiceItemForm* b = mList->cards().value(2);
    QVERIFY(b);
    b->animateOptions(true);
    fake_engine::SetText("Lib_SSCertificateList", reload.toStdString());
    mList->startRefreshTimer();
    QTRY_COMPARE(Loads(), size_t(2));
    QTRY_VERIFY(!mList->isRefreshPending());
    QCOMPARE(Order(mList), order);
    QCOMPARE(mList->indexOfSelectedCertificate(), 2);
    QCOMPARE(mList->cards().at(2)->findChild<QLabel*>("labelRevoked")->isVisibleTo(mList), !reload.isEmpty());
    QCOMPARE(mWindow->mCredentialsLoaded, !reload.isEmpty());
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenSelfService));
    QTRY_COMPARE(WindowToastTexts(mWindow.get()), toasts);
  }

  // A pending reload ends with the screen: after Back, or without a profile.
  void noReloadAfterLeaving_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Back within 250 ms") << "back";
    QTest::newRow("the cards removed") << "clear";
    QTest::newRow("the screen hidden") << "hide";
    QTest::newRow("no profile index") << "index";
  }

  void noReloadAfterLeaving() {
    QFETCH(QString, how);
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    Open(1);
    fake_engine::SetText("Lib_SSCertificateList", "");
    mList->startRefreshTimer();
    if (how == "back") {
      QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonBack2_clicked");
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProfiles));
      QVERIFY(mList->cards().isEmpty());
    } else if (how == "hide") {
      mWindow->showScreen(MainWindow::ScreenProfiles);
    } else if (how == "clear") {
      mList->clearCertificateItems();
    } else {
      mList->setProfileIndex(-1);
    }
    // Well past the reload's time: nothing loads, nothing is said.
    QTest::qWait(3 * SelfServiceForm::kReloadMs);
    QCOMPARE(Loads(), size_t(1));
    QVERIFY(WindowToastTexts(mWindow.get()).isEmpty());
    QVERIFY(!mList->isRefreshPending());
  }

  // While the list loads the window keeps serving its timers behind the
  // spinner, whose overlay says what happens; a reload due meanwhile waits
  // and never calls the engine beside the running load.
  void heldLoad() {
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    fake_engine::Hold("Lib_SSCertificateList");
    TimerCounter reloadTimer;
    mList->installEventFilter(&reloadTimer);
    int ticks = 0;  // while the call is held
    bool spinnerShown = false;
    QString spoken;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, [&] {
      if (Loads() == 0) return;  // not inside the engine yet
      if (++ticks == 1) {
        spinnerShown = Overlay()->isVisible() && mWindow->busyState() == MainWindow::BusyState::Worker;
        spoken = Overlay()->accessibleName();
        mList->startRefreshTimer();
      }
      // Two reload timer events: the reload came due and waited again.
      if (ticks >= 10 && reloadTimer.count >= 2) fake_engine::Release("Lib_SSCertificateList");
    });
    ticker.start(10);
    Open(3);
    ticker.stop();
    QVERIFY(ticks >= 10);
    QVERIFY(spinnerShown);
    QCOMPARE(spoken, kFetching);
    QVERIFY(reloadTimer.count >= 2);
    QCOMPARE(Loads(), size_t(1));
    QVERIFY(mWindow->mCredentialsLoaded);
    QCOMPARE(Overlay()->accessibleName(), QString());
    QVERIFY(!Overlay()->isVisible());
    // The list just loaded supersedes the reload that waited for it.
    QVERIFY(!mList->isRefreshPending());
    QCOMPARE(Order(mList), (QStringList{"me", "a", "b", "r"}));
    mList->removeEventFilter(&reloadTimer);
  }

  // A reload after revoking another device that the About screen stopped
  // runs once the list shows again, whenever Back comes.
  void reloadOwedAfterAbout_data() {
    QTest::addColumn<int>("aboutMs");  // About's time on screen
    QTest::newRow("Back at once") << 0;
    QTest::newRow("Back after the reload was due") << 2 * SelfServiceForm::kReloadMs;
  }

  void reloadOwedAfterAbout() {
    QFETCH(int, aboutMs);
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    Open(1);
    mList->cards().value(2)->animateOptions(true);
    QCOMPARE(mList->selectedDeviceIdentifier(), QStringLiteral("b"));
    // What the window does after revoking another device's credential.
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices("2025-06-15T07:59:00Z").toStdString());
    mList->startRefreshTimer();
    QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonAbout_clicked");
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenAbout));
    QTest::qWait(aboutMs);
    QCOMPARE(Loads(), size_t(1));
    QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonBack_clicked");
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenSelfService));
    QTRY_COMPARE(Loads(), size_t(2));
    QTRY_VERIFY(!mList->isRefreshPending());
    QCOMPARE(fake_engine::CallsTo("Lib_SSCertificateList").back().arguments, std::vector<std::string>{"1"});
    QCOMPARE(Order(mList), (QStringList{"me", "a", "b", "r"}));
    SelfServiceItemForm* b = mList->cards().at(2);
    QVERIFY(b->findChild<QLabel*>("labelRevoked")->isVisibleTo(mList));
    QVERIFY(!b->findChild<QAbstractButton*>("pushButtonRevoke")->isEnabled());
    QVERIFY(WindowToastTexts(mWindow.get()).isEmpty());
    // Owed once: About and Back again show the reloaded cards as they are.
    QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonAbout_clicked");
    QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonBack_clicked");
    QTest::qWait(2 * SelfServiceForm::kReloadMs);
    QCOMPARE(Loads(), size_t(2));
  }

  // A long list: every credential a card, in order, shown with the list.
  // Minutes under the sanitizers: its own ctest entry runs it, with its own
  // time limit.
  void fourThousandCredentials() {
    if (qEnvironmentVariableIsEmpty("PALVINE_LONG_LIST")) QSKIP("run by ui_credential_list_test_4000");
    QList<QJsonObject> certificates;
    QStringList expected;
    const QDateTime firstExpiry(QDate(2029, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 4000; ++i) {
      const QString id = QStringLiteral("device-%1").arg(i);
      // The service's order, latest expiry first; this device's in the middle.
      certificates << Cert(id, firstExpiry.addSecs(-3600 * i).toString(Qt::ISODate), QString(), i == 1234);
      if (i != 1234) expected << id;
    }
    expected.prepend(QStringLiteral("device-1234"));
    fake_engine::SetText("Lib_SSCertificateList", List(certificates).toStdString());
    Open(1);
    QVERIFY(mWindow->mCredentialsLoaded);
    QCOMPARE(Order(mList), expected);
    QVERIFY(WearsBadge(mList->cards().first()));
    QVERIFY(mList->cards().first()->isVisible());
    QVERIFY(mList->cards().last()->isVisible());
    // One after another down the list, none on top of another, from the
    // load on.
    const QList<SelfServiceItemForm*> cards = mList->cards();
    for (int i = 1; i < cards.size(); ++i) QVERIFY2(cards.at(i)->y() > cards.at(i - 1)->geometry().bottom(), qPrintable(QString("%1: %2 %3").arg(i).arg(cards.at(i)->y()).arg(cards.at(i-1)->geometry().bottom())));
  }

  // A long list is built over several turns of the event loop, the window
  // busy and the spinner on: what a person does meanwhile neither leaves the
  // screen nor acts on a card, and a link handed over waits for the list.
  void actionDuringTheBuild_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("screen");  // once the list has been built
    for (const char* slot : {"on_pushButtonBack2_clicked", "on_pushButtonAbout_clicked", "pushButtonMoreClicked",
                             "on_pushButtonsendLogs_clicked", "pushButtonRevokeClicked"}) {
      QTest::newRow(slot) << QString::fromLatin1(slot) << int(MainWindow::ScreenSelfService);
    }
    QTest::newRow("a card's Revoke") << "card" << int(MainWindow::ScreenSelfService);
    QTest::newRow("a link") << "link" << int(MainWindow::ScreenInitial);
  }

  void actionDuringTheBuild() {
    QFETCH(QString, action);
    QFETCH(int, screen);
    constexpr int kCount = 120;  // three batches
    QList<QJsonObject> certificates;
    QStringList expected;
    for (int i = 0; i < kCount; ++i) {
      certificates << Cert(QStringLiteral("d%1").arg(i));
      expected << QStringLiteral("d%1").arg(i);
    }
    fake_engine::SetText("Lib_SSCertificateList", List(certificates).toStdString());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString params = dir.filePath("params");
    int built = -1;  // cards when the action came
    bool busy = false;
    bool spinner = false;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
      const int count = int(mList->cards().size());
      if (built != -1 || count == 0 || count == kCount) return;
      built = count;
      busy = mWindow->busyState() != MainWindow::BusyState::Idle;
      spinner = Overlay()->isVisible();
      if (action == QLatin1String("card")) {
        SelfServiceItemForm* card = mList->cards().first();
        card->animateOptions(true);
        card->findChild<QAbstractButton*>("pushButtonRevoke")->click();
      } else if (action == QLatin1String("link")) {
        QFile file(params);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("selvodp://provision?data=e30") > 0);
        file.close();
        mWindow->onAnotherInstanceLaunched(params);
      } else {
        QMetaObject::invokeMethod(mWindow.get(), action.toLatin1().constData());
      }
    });
    ticker.start(0);
    Open(1);
    ticker.stop();
    QVERIFY2(built > 0 && built < kCount, qPrintable(QString::number(built)));
    QVERIFY(busy);
    QVERIFY(spinner);
    QVERIFY(mWindow->mCredentialsLoaded);
    QCOMPARE(Order(mList), expected);
    QCOMPARE(Loads(), size_t(1));
    QVERIFY(!Overlay()->isVisible());
    QVERIFY(!mWindow->findChild<QWidget*>("popupScreen2")->isVisible());
    QTRY_COMPARE(mWindow->currentScreen(), screen);
    QCOMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    QVERIFY(!mWindow->findChild<QWidget*>("popupScreen2")->isVisible());
    if (screen == MainWindow::ScreenSelfService) {
      // One after another down the list, those of the first batches too.
      const QList<SelfServiceItemForm*> cards = mList->cards();
      for (int i = 1; i < cards.size(); ++i) QVERIFY(cards.at(i)->y() > cards.at(i - 1)->geometry().bottom());
      QVERIFY(cards.first()->isVisible());
      QVERIFY(cards.last()->isVisible());
    }
  }

  // Returning from About (index -1) shows the same cards without a load.
  void backFromAboutKeepsTheCards() {
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    Open(1);
    QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonAbout_clicked");
    QMetaObject::invokeMethod(mWindow.get(), "on_pushButtonBack_clicked");
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenSelfService));
    QCOMPARE(Loads(), size_t(1));
    QCOMPARE(Order(mList), (QStringList{"me", "a", "b", "r"}));
    QVERIFY(mList->cards().first()->isVisible());
  }

  // Under the revoke panel nothing of the screen takes the keyboard, Back
  // included; cards built meanwhile neither.
  void keyboardUnderThePanel() {
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    Open(1);
    const char* const buttons[] = {"pushButtonBack2", "pushButtonsendLogs", "pushButtonAbout"};
    auto faces = [this] {
      QVector<Qt::FocusPolicy> policies;
      for (SelfServiceItemForm* card : mList->cards()) policies << card->findChild<QWidget*>("widgetCard")->focusPolicy();
      return policies;
    };
    mList->disableKeyboardFocus();
    for (const char* name : buttons) QCOMPARE(mList->findChild<QWidget*>(name)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(faces(), QVector<Qt::FocusPolicy>(4, Qt::NoFocus));
    mList->startRefreshTimer();
    QTRY_COMPARE(Loads(), size_t(2));
    QTRY_VERIFY(!mList->isRefreshPending());
    QCOMPARE(faces(), QVector<Qt::FocusPolicy>(4, Qt::NoFocus));
    mList->enableKeyboardFocus();
    for (const char* name : buttons) QCOMPARE(mList->findChild<QWidget*>(name)->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(faces(), QVector<Qt::FocusPolicy>(4, Qt::TabFocus));
  }

  // Every card reaches the window's revoke slot exactly once, however often
  // the list was rebuilt; without a main window the screen still loads.
  void cardsReachTheWindowOnce() {
    mWindow.reset();
    QCOMPARE(gMainWindow, nullptr);
    WindowStandIn window;
    fake_engine::SetText("Lib_SSCertificateList", ThreeDevices().toStdString());
    SelfServiceForm list;
    list.setClock([] { return kNow; });
    list.setBusyCheck([] { return false; });
    list.setProfileIndex(0);
    list.show();
    QCOMPARE(Loads(), size_t(1));
    for (int reload = 2; reload <= 3; ++reload) {
      list.startRefreshTimer();
      QTRY_COMPARE(Loads(), size_t(reload));
      QTRY_VERIFY(!list.isRefreshPending());
    }
    QCOMPARE(Order(&list), (QStringList{"me", "a", "b", "r"}));
    SelfServiceItemForm* a = list.cards().at(1);
    a->animateOptions(true);
    auto* revoke = a->findChild<QAbstractButton*>("pushButtonRevoke");
    QVERIFY(revoke && revoke->isEnabled());
    revoke->click();
    QCOMPARE(window.revokes, 1);
    QCOMPARE(list.selectedDeviceIdentifier(), QStringLiteral("a"));
  }
};

QTEST_MAIN(CredentialListTest)
#include "credential_list_test.moc"
