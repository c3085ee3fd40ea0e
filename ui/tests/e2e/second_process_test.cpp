// The window beside a second engine process of the same user (a program over
// lib/palvine.h, tests/peers/store_peer), with the real engine and three
// organisations A, B and C, each served by its own provisioning + EST test
// service. The person chooses B; meanwhile the other process deletes A (B's
// position now names C) or C (B keeps its position). Every action then acts
// on B or on nothing, never on C. A profile added by the other process shows
// in the list without a click.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include "common/utilities/device_identity.h"
#include "mainwindow.h"
#include "palvine.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "tests/support/engine_calls.h"
#include "tests/support/peer_process.h"
#include "tests/support/provisioning_world.h"
#include "service_credential.h"
#include "ui_test_support.h"

namespace {

using nlohmann::json;
using palvine::test::ProvisioningService;
using palvine::test::ProvisioningWorld;
using palvine::test::ServiceCredential;

constexpr char kOtherDevice[] = "laptop-2";
constexpr char kListChanged[] = "The list of network profiles has changed. Please try again.";

// One organisation's answers: its own access token (the store tells profiles
// apart by it), its name, its Wi-Fi network, and this machine's credential
// beside another device's.
json Organisation(const std::string& name, const std::string& ssid) {
  return {{"token", {{"json", {{"access_token", "access-token-" + name}}}}},
          {"userinfo", {{"json", {{"organization_name", name}, {"username", "alice"}}}}},
          {"wireless",
           {{"json",
             {{"organization_name", name},
              {"ssid", ssid},
              {"auth_method", "EAP-TLS"},
              {"server_trust_ca", "{ca_pem}"},
              {"est_endpoint", "{base}/est/"},
              {"est_token", "est-token-1"}}}}},
          {"certificates",
           {{"json", {{"certificates", {ServiceCredential(palvine::GetUUID(), "77"), ServiceCredential(kOtherDevice, "4242")}}}}}}};
}

size_t Requests(const ProvisioningService& service, const std::string& route) {
  size_t count = 0;
  for (const auto& request : service.Journal()) count += request.route == route ? 1 : 0;
  return count;
}

QAbstractButton* Button(QWidget* parent, const char* host, const char* name) {
  auto* widget = parent->findChild<QWidget*>(QLatin1String(host));
  return widget ? widget->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

// The stored profiles' organisations in store order, and which are marked
// revoked, as the engine of this process reads the store now.
struct Stored {
  QStringList organisations;
  QStringList revoked;
};

Stored StoredNow() {
  Stored stored;
  for (const json& profile : palvine::test::ProfileListDocument().value("profiles", json::array())) {
    const QString organisation = QString::fromStdString(profile.value("organization", ""));
    stored.organisations << organisation;
    if (profile.value("isrevoked", false)) stored.revoked << organisation;
  }
  return stored;
}

// The other engine process: one command a line through a FIFO, one answer a
// line back; it inherits this process's HOME, trust and services.
class OtherProcess {
 public:
  bool start(const QString& folder) {
    const std::string fifo = (folder + QStringLiteral("/commands")).toStdString();
    if (mkfifo(fifo.c_str(), 0600) != 0) return false;
    mProcess.Start({palvine::test::BinaryDir() + "/tests/peers/store_peer", fifo},
                   (folder + QStringLiteral("/peer.log")).toStdString(), true);
    if (mProcess.ReadLine() != "ready") return false;
    mCommands = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    return mCommands >= 0;
  }
  ~OtherProcess() {
    if (mCommands >= 0) close(mCommands);  // the peer ends at the end of its commands
  }
  // An add runs the whole provisioning: a generous bound, never a measure.
  std::string run(const std::string& command) {
    const std::string line = command + "\n";
    if (write(mCommands, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "<not sent>";
    return mProcess.ReadLine(std::chrono::seconds(120)).value_or("<no answer>");
  }

 private:
  palvine::test::PeerProcess mProcess;
  int mCommands = -1;
};

}  // namespace

class SecondProcessTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir mDir;

 private slots:
  void initTestCase() {
    QVERIFY(mDir.isValid());
    InitUiResources();
  }

  void actionAfterADeleteElsewhere_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("deletedElsewhere");
    for (const char* action : {"delete", "refresh", "retry", "more", "revoke this device", "revoke another device"}) {
      QTest::newRow(QByteArray(action) + ", A deleted elsewhere") << action << "A";
      QTest::newRow(QByteArray(action) + ", C deleted elsewhere") << action << "C";
    }
  }

  void actionAfterADeleteElsewhere() {
    QFETCH(QString, action);
    QFETCH(QString, deletedElsewhere);
    ProvisioningWorld world({.scenario = Organisation("A", "NetA").dump()});
    ProvisioningService b(Organisation("B", "NetB").dump());
    ProvisioningService c(Organisation("C", "NetC").dump());
    QVERIFY(b.Running() && c.Running());
    const QString trust = mDir.filePath(QStringLiteral("trust.pem"));
    QVERIFY(WriteFile(trust, QByteArray::fromStdString(palvine::test::ReadFile(world.service().CaFile()) +
                                                       palvine::test::ReadFile(b.CaFile()) +
                                                       palvine::test::ReadFile(c.CaFile()))));
    palvine::test::ScopedEnv trusted("SSL_CERT_FILE", trust.toStdString());
    QCOMPARE(palvine::test::AddProfileNow(world.Link("token-a")), int64_t(100));
    QCOMPARE(palvine::test::AddProfileNow(world.Link("token-b", b.Url("/config"))), int64_t(100));
    QCOMPARE(palvine::test::AddProfileNow(world.Link("token-c", c.Url("/config"))), int64_t(100));
    QCOMPARE(StoredNow().organisations, (QStringList{"A", "B", "C"}));
    const std::vector<std::string> filesBefore = world.ConnectionFiles();

    QTemporaryDir peerFolder;
    OtherProcess other;
    QVERIFY(peerFolder.isValid() && other.start(peerFolder.path()));

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<ProfileScreenForm*>(QStringLiteral("tabProfileScreen"));
    auto* credentials = window.findChild<SelfServiceForm*>(QStringLiteral("tabSelfServiceScreen"));
    QVERIFY(list && credentials);
    QTRY_COMPARE(list->cards().size(), 3);
    ProfileItemForm* cardB = list->cards()[1];
    QCOMPARE(cardB->identity().organization, QStringLiteral("B"));
    const auto press = [&](const char* button) {
      cardB->toggleOptions(true);
      cardB->findChild<QAbstractButton*>(QLatin1String(button))->click();
    };
    const auto deleteElsewhere = [&] {
      return other.run(deletedElsewhere == "A" ? "delete 0" : "delete 2") == "deleted 1";
    };
    const auto revokeOn = [&](const QString& device) {
      for (SelfServiceItemForm* card : credentials->cards()) {
        if (card->deviceIdentifier() != device) continue;
        card->animateOptions(true);
        card->findChild<QAbstractButton*>(QStringLiteral("pushButtonRevoke"))->click();
        Button(&window, "popupScreen2", "pushButtonRevokeOK")->click();
        return true;
      }
      return false;
    };
    const std::map<std::string, size_t> enrolments = {{"B", Requests(b, "simpleenroll")},
                                                      {"C", Requests(c, "simpleenroll")}};
    const size_t listsAtC = Requests(c, "certificates");

    if (action == "delete") {
      press("pushButtonDelete");
      QVERIFY(deleteElsewhere());
      Button(&window, "popupScreen", "pushButtonDeleteOK")->click();
    } else if (action == "refresh") {
      QVERIFY(deleteElsewhere());
      press("pushButtonRefresh");
    } else if (action == "retry") {
      json refusing = Organisation("B", "NetB");
      refusing["simpleenroll"] = {{"status", 500}};
      b.SetScenario(refusing.dump());
      press("pushButtonRefresh");
      QCOMPARE(window.currentScreen(), int(MainWindow::ScreenProcessing));
      b.SetScenario(Organisation("B", "NetB").dump());
      QVERIFY(deleteElsewhere());
      Button(&window, "tabProcessingScreen", "pushButtonProcessingRetry")->click();
    } else if (action == "more") {
      QVERIFY(deleteElsewhere());
      press("pushButtonMore");
    } else {
      press("pushButtonMore");
      QCOMPARE(window.currentScreen(), int(MainWindow::ScreenSelfService));
      QCOMPARE(credentials->cards().size(), 2);
      QVERIFY(deleteElsewhere());
      QVERIFY(revokeOn(action == "revoke this device" ? QString::fromStdString(palvine::GetUUID())
                                                      : QString(kOtherDevice)));
    }
    QTRY_COMPARE(window.busyState(), MainWindow::BusyState::Idle);

    // C is never touched: no request to its service beyond the add's, its
    // connection files stay, and it is never marked.
    QCOMPARE(Requests(c, "simpleenroll"), enrolments.at("C"));
    QCOMPARE(Requests(c, "certificates"), listsAtC);
    QCOMPARE(Requests(c, "revoke_certificate"), size_t(0));
    const Stored stored = StoredNow();
    QVERIFY(!stored.revoked.contains("C"));
    const bool acted = deletedElsewhere == "C";
    if (!acted) {
      QCOMPARE(WindowToastTexts(&window, true), QStringList{kListChanged});
      QCOMPARE(window.currentScreen(), int(MainWindow::ScreenProfiles));
      QCOMPARE(stored.organisations, (QStringList{"B", "C"}));
      QStringList shown;
      for (ProfileItemForm* card : list->cards()) shown << card->identity().organization;
      QCOMPARE(shown, (QStringList{"B", "C"}));
      for (const std::string& file : world.ConnectionFiles()) {
        QVERIFY2(file.find("NetA") == std::string::npos, file.c_str());
      }
      QCOMPARE(Requests(b, "simpleenroll"), enrolments.at("B") + (action == "retry" ? 1 : 0));
      QCOMPARE(Requests(b, "revoke_certificate"), size_t(0));
      QVERIFY(stored.revoked.isEmpty());
    } else {
      QVERIFY(!WindowToastTexts(&window, true).contains(kListChanged));
      QStringList expected{"A", "B"};
      if (action == "delete") expected = QStringList{"A"};
      QCOMPARE(stored.organisations, expected);
      const size_t enrolled = action == "refresh" ? 1 : action == "retry" ? 2 : 0;
      QCOMPARE(Requests(b, "simpleenroll"), enrolments.at("B") + enrolled);
      QCOMPARE(Requests(b, "revoke_certificate"), size_t(action.startsWith("revoke") ? 1 : 0));
      if (action == "more") QCOMPARE(window.currentScreen(), int(MainWindow::ScreenSelfService));
      if (action == "revoke this device") QTRY_COMPARE(StoredNow().revoked, QStringList{"B"});
    }
    // The files of C, and of whichever profile stays, are all still there.
    for (const std::string& file : filesBefore) {
      const bool gone = (file.find("NetA") != std::string::npos && deletedElsewhere == "A") ||
                        (file.find("NetC") != std::string::npos && deletedElsewhere == "C") ||
                        (file.find("NetB") != std::string::npos && acted && action == "delete");
      if (!gone) QVERIFY2(QFile::exists(QString::fromStdString(world.DataFile(file))), file.c_str());
    }
  }

  // A profile that the other process adds while the list shows appears
  // without a click: the window follows the store file.
  void addElsewhereShowsInTheList() {
    ProvisioningWorld world({.scenario = Organisation("A", "NetA").dump()});
    ProvisioningService b(Organisation("B", "NetB").dump());
    QVERIFY(b.Running());
    const QString trust = mDir.filePath(QStringLiteral("add.pem"));
    QVERIFY(WriteFile(trust, QByteArray::fromStdString(palvine::test::ReadFile(world.service().CaFile()) +
                                                       palvine::test::ReadFile(b.CaFile()))));
    palvine::test::ScopedEnv trusted("SSL_CERT_FILE", trust.toStdString());
    QCOMPARE(palvine::test::AddProfileNow(world.Link("token-a")), int64_t(100));
    // The params file of a started program, whose folder the window watches.
    const std::string params = palvine::test::TakeText(Lib_GetParamsFilePath);
    QVERIFY(!params.empty() && WriteFile(QString::fromStdString(params), QByteArray()));

    QTemporaryDir peerFolder;
    OtherProcess other;
    QVERIFY(peerFolder.isValid() && other.start(peerFolder.path()));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<ProfileScreenForm*>(QStringLiteral("tabProfileScreen"));
    QVERIFY(list);
    QTRY_COMPARE(list->cards().size(), 1);
    QTest::qWait(2 * ProfileScreenForm::kReloadMs);

    QCOMPARE(other.run("add " + world.Link("token-b", b.Url("/config"))), std::string("added 1"));
    QTRY_COMPARE_WITH_TIMEOUT(list->cards().size(), 2, 10000);
    QCOMPARE(list->cards()[1]->identity().organization, QStringLiteral("B"));
    QCOMPARE(window.currentScreen(), int(MainWindow::ScreenProfiles));
  }
};

QTEST_MAIN(SecondProcessTest)
#include "second_process_test.moc"
