// Refresh, More, revoke and delete in the window with the real engine: the
// local provisioning + EST test service, the local network service's stand-in
// and a NetworkManager mock, in a temporary HOME. One stored profile is
// refreshed, its credentials listed, another device's credential revoked, and
// the profile deleted with its connection.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <string>

#include "common/network_connections.h"
#include "common/utilities/device_identity.h"
#include "mainwindow.h"
#include "palvine.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "tests/support/engine_calls.h"
#include "tests/support/provisioning_world.h"
#include "service_credential.h"
#include "ui_test_support.h"

namespace {

using nlohmann::json;
using palvine::test::ProvisioningWorld;
using palvine::test::ServiceCredential;

// The other device's identifier and serial as the service lists them; the revoke step looks for
// this serial in the query of the revocation request.
constexpr char kOtherDevice[] = "laptop-2";
constexpr char kOtherSerial[] = "4242";
constexpr char kReconnect[] =
    "Your device will try to reconnect to the internet using one of the installed network profile.\n\nYou may exit "
    "the app.";

// Counts the service's journal entries for `route`; the test takes a count before an action and
// compares after it, so requests from the earlier add do not matter.
size_t Requests(ProvisioningWorld& world, const std::string& route) {
  size_t count = 0;
  for (const auto& request : world.service().Journal()) count += request.route == route ? 1 : 0;
  return count;
}

// Always acts on the first card, opening its options first so the button can be found and clicked;
// returns false when the list, a card or the button is missing, which lets QVERIFY fail instead of
// the test crashing.
bool PressCardButton(MainWindow* window, const char* button) {
  auto* list = window->findChild<ProfileScreenForm*>(QStringLiteral("tabProfileScreen"));
  if (!list || list->cards().isEmpty()) return false;
  ProfileItemForm* card = list->cards().first();
  card->toggleOptions(true);
  auto* target = card->findChild<QAbstractButton*>(QLatin1String(button));
  if (!target) return false;
  target->click();
  return true;
}

// Finds the button by object name inside the widget named `parent`; returns nullptr when either is
// missing.
QAbstractButton* Button(MainWindow* window, const char* parent, const char* name) {
  auto* host = window->findChild<QWidget*>(QLatin1String(parent));
  return host ? host->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

}  // namespace

class ProfileFlowsEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  // The window's pictures and catalogues, as the program registers them.
  void initTestCase() { InitUiResources(); }

  // Each step starts from the screen the one before left: refresh and More from the list, revoke
  // on the credentials screen, then back to the list for the delete.
  void storedProfileThroughEveryFlow() {
    // The service lists this machine's credential and another device's.
    const std::string self = palvine::GetUUID();
    QVERIFY(!self.empty());
    // The `certificates` route answers with a JSON body listing the other device first and this
    // machine second, so the order checked at More shows that the screen puts this machine's
    // credential first.
    const json scenario = {
        {"certificates",
         {{"json", {{"certificates", {ServiceCredential(kOtherDevice, kOtherSerial), ServiceCredential(self, "77")}}}}}}};
    ProvisioningWorld world({.scenario = scenario.dump()});
    // The add returns 100 when it completes, so the window opens on one stored profile.
    QCOMPARE(palvine::test::AddProfileNow(world.Link()), int64_t(100));

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<ProfileScreenForm*>(QStringLiteral("tabProfileScreen"));
    QVERIFY(list);
    QTRY_COMPARE(list->cards().size(), 1);

    // Refresh: a new enrolment, the list with the reconnect toast.
    const size_t enrolments = Requests(world, "simpleenroll");
    QVERIFY(PressCardButton(&window, "pushButtonRefresh"));
    // Checked right after the click with no wait, so the refresh must have ended before the click
    // returns.
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(100));
    QCOMPARE(Requests(world, "simpleenroll"), enrolments + 1);
    QCOMPARE(window.currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(WindowToastTexts(&window, true), QStringList{kReconnect});
    QCOMPARE(window.busyState(), MainWindow::BusyState::Idle);

    // More: the service's credentials, this machine's first.
    QVERIFY(PressCardButton(&window, "pushButtonMore"));
    QCOMPARE(window.currentScreen(), int(MainWindow::ScreenSelfService));
    auto* credentials = window.findChild<SelfServiceForm*>(QStringLiteral("tabSelfServiceScreen"));
    QVERIFY(credentials);
    QCOMPARE(credentials->cards().size(), 2);
    QCOMPARE(credentials->cards()[0]->deviceIdentifier(), QString::fromStdString(self));
    QCOMPARE(credentials->cards()[1]->deviceIdentifier(), QString(kOtherDevice));

    // Revoke the other device: one revocation of its credential, the list
    // stays and loads again.
    const size_t lists = Requests(world, "certificates");
    SelfServiceItemForm* other = credentials->cards()[1];
    // The options open with an animation, so the test waits for the revoke button to show before
    // clicking it.
    other->animateOptions(true);
    QTRY_VERIFY(other->findChild<QAbstractButton*>(QStringLiteral("pushButtonRevoke"))->isVisible());
    other->findChild<QAbstractButton*>(QStringLiteral("pushButtonRevoke"))->click();
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("popupScreen2"))->findChild<QLabel*>("label_2")->text(),
             QStringLiteral("Revoke Device?"));
    Button(&window, "popupScreen2", "pushButtonRevokeOK")->click();
    std::vector<std::string> revoked;
    for (const auto& request : world.service().Journal()) {
      // A revocation sent without a query records an empty string, which then fails the serial
      // check.
      if (request.route == "revoke_certificate") revoked.push_back(request.query.value_or(""));
    }
    QCOMPARE(revoked.size(), size_t(1));
    QVERIFY2(revoked[0].find(std::string("serial=") + kOtherSerial) != std::string::npos, revoked[0].c_str());
    QCOMPARE(window.currentScreen(), int(MainWindow::ScreenSelfService));
    QCOMPARE(window.centralWidget()->accessibleName(), QStringLiteral("Revoked certificate. "));
    QTRY_VERIFY_WITH_TIMEOUT(Requests(world, "certificates") > lists + 1, 10000);
    QTRY_COMPARE(credentials->cards().size(), 2);

    // Back, then delete: the card goes, and with it the connection.
    Button(&window, "tabSelfServiceScreen", "pushButtonBack2")->click();
    QCOMPARE(window.currentScreen(), int(MainWindow::ScreenProfiles));
    // Only the network service calls made after this point, by the delete, are searched for the
    // delete method.
    const size_t calls = world.netService().Journal().size();
    QVERIFY(PressCardButton(&window, "pushButtonDelete"));
    Button(&window, "popupScreen", "pushButtonDeleteOK")->click();
    QCOMPARE(window.centralWidget()->accessibleName(), QStringLiteral("Profile deleted. "));
    QCOMPARE(Lib_ProfileCount(), int64_t(0));
    QVERIFY(list->findChild<QWidget*>(QStringLiteral("widgetNoProfiles"))->isVisible());
    // The deleted card stays in `cards()` but is hidden, while the empty-list widget shows.
    QVERIFY(!list->cards().first()->isVisible());
    QStringList methods;
    const auto journal = world.netService().Journal();
    for (size_t i = calls; i < journal.size(); ++i) methods << QString::fromStdString(journal[i].method);
    // `kDeleteNetwork` is converted through its data and size to compare with the recorded method
    // names; the failure message lists every method seen.
    QVERIFY2(methods.contains(QString::fromUtf8(palvine::kDeleteNetwork.data(), int(palvine::kDeleteNetwork.size()))),
             qPrintable(methods.join(", ")));
  }
};

// Creates the application and runs the private slots in order, `initTestCase` first.
QTEST_MAIN(ProfileFlowsEndToEndTest)
#include "profile_flows_test.moc"
