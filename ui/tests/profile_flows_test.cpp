// The window's operations on a stored profile: refresh, delete with its
// confirmation, More, and what never overlaps (the fake engine fails the test
// on any two profile operations at once).
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "fake_engine.h"
#include "mainwindow.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "startup.h"
#include "ui_test_support.h"

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr char kSucceeded[] = "{\n \"result\": true,\n \"detail\": \"7. Saving the profile data ..Done\\n\",\n \"error\": null\n}";
constexpr char kFailed[] = "{\n \"result\": false,\n \"detail\": \"5. Creating certificate ..Failed\\n\",\n \"error\": {}\n}";
constexpr char kReconnect[] =
    "Your device will try to reconnect to the internet using one of the installed network profile.\n\nYou may exit "
    "the app.";
constexpr char kDeleteFailedToast[] = "Unable to delete the network profile. Please try again later.";
constexpr char kNoCredentialsToast[] = "Unable to retrieve the network credentials. Please try again later.";
constexpr char kRevokeFailedToast[] = "Failed to revoke the certificate. Please try again later.";
constexpr char kRevokeUnableToast[] = "Unable to revoke the network credential. Please try again later.";
constexpr char kListChangedToast[] = "The list of network profiles has changed. Please try again.";

// A credential list as the engine hands it over: (identifier, this device).
std::string Credentials(const QList<QPair<QString, bool>>& devices) {
  QString list;
  for (const auto& device : devices) {
    if (!list.isEmpty()) list += ',';
    list += QStringLiteral("{\"device_identifier\":\"%1\",\"device_description\":\"Laptop %1\","
                           "\"valid_from\":\"2025-01-01T00:00:00Z\",\"valid_to\":\"2099-01-01T00:00:00Z\","
                           "\"revoked_at\":\"0001-01-01T00:00:00Z\",\"revoked_by\":null,\"serial\":\"01\","
                           "\"subject\":\"CN=%1\",\"subject_der\":\"MA==\",\"issuer\":\"CN=CA\","
                           "\"issuer_der\":\"MA==\",\"current_device\":%2}")
                .arg(device.first, device.second ? "true" : "false");
  }
  return QStringLiteral("{\"certificates\":[%1]}").arg(list).toStdString();
}

// The engine's profile list with profiles 0 .. count-1, one of them marked
// revoked, one of them updated a day after the others.
std::string ProfileList(int count, int revoked = -1, int newest = -1) {
  std::string profiles;
  for (int i = 0; i < count; ++i) {
    if (i > 0) profiles += ", ";
    profiles += "{\"index\": " + std::to_string(i) + ", \"organization\": \"Acme\", \"friendlyname\": \"Net " +
                std::to_string(i) + "\", \"ssid\": \"Net " + std::to_string(i) +
                "\", \"updated\": " + (i == newest ? "1750068000" : "1749981600") +
                ", \"expires\": 1785920400, \"isexpired\": false, "
                "\"isauthfailed\": false, \"isrevoked\": " +
                (i == revoked ? "true" : "false") + "}";
  }
  return "{\n  \"count\": " + std::to_string(count) + ",\n  \"profiles\": [" + profiles + "]\n}";
}

// Stored profiles as the engine answers for them.
void StoreProfiles(int count) {
  fake_engine::SetText("Lib_ProfileList", ProfileList(count));
  fake_engine::SetNumber("Lib_ProfileCount", count);
}

struct LogLine {
  QString message;
  int level;
};

QList<LogLine> WindowLog() {
  QList<LogLine> lines;
  for (const fake_engine::Call& call : fake_engine::CallsTo("Lib_Log")) {
    if (call.arguments[0] != "mainwindow") continue;
    lines.append({QString::fromLocal8Bit(call.arguments[2].c_str()), std::stoi(call.arguments[3])});
  }
  return lines;
}

int CountLog(const QString& message, int level) {
  int count = 0;
  for (const LogLine& line : WindowLog()) count += line.message == message && line.level == level ? 1 : 0;
  return count;
}

QStringList ErrorLines() {
  QStringList errors;
  for (const LogLine& line : WindowLog()) {
    if (line.level == 2) errors << line.message;
  }
  return errors;
}

// Names of the engine functions called so far that share the engine's
// working state, in order.
QStringList ProfileOperations() {
  static const QSet<QString> kOperations = {
      "Lib_ProfileList",     "Lib_ProfileCount",  "Lib_ProfileDelete",       "Lib_ProfileRefresh",
      "Lib_SSCertificateList", "Lib_RevokeCertificate", "Lib_RevokeCurrentProfile", "Lib_ProfileAddAsync"};
  QStringList names;
  for (const fake_engine::Call& call : fake_engine::Calls()) {
    const QString name = QString::fromStdString(call.function);
    if (kOperations.contains(name)) names << name;
  }
  return names;
}

ProfileScreenForm* ProfileList(MainWindow* window) {
  return window->findChild<ProfileScreenForm*>("tabProfileScreen");
}

ProfileItemForm* Card(MainWindow* window, int index) {
  for (ProfileItemForm* card : ProfileList(window)->cards()) {
    if (card->profileIndex() == index) return card;
  }
  return nullptr;
}

// Presses one of the option buttons of the card of profile `index`, as a
// person does: the card opens, then the button is clicked. Returns once the
// window's slot has returned.
bool PressCardButton(MainWindow* window, int index, const char* button) {
  ProfileItemForm* card = Card(window, index);
  if (!card) return false;
  card->toggleOptions(true);
  auto* target = card->findChild<QAbstractButton*>(button);
  if (!target) return false;
  target->click();
  return true;
}

QAbstractButton* OverlayButton(MainWindow* window, const char* overlay, const char* button) {
  QWidget* host = window->findChild<QWidget*>(overlay);
  return host ? host->findChild<QAbstractButton*>(button) : nullptr;
}

// Holds `function` inside the fake engine; once the window's call has
// entered it, runs `meanwhile` (inside the window's nested loop), then
// releases the call. Checked from a timer, so that the window thread is never
// blocked while the call has not yet started.
class HeldCall {
 public:
  HeldCall(const char* function, std::function<void()> meanwhile)
      : mFunction(function), mMeanwhile(std::move(meanwhile)), mBefore(fake_engine::CallsTo(function).size()) {
    fake_engine::Hold(mFunction);
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      if (fake_engine::CallsTo(mFunction).size() <= mBefore) return;
      mTimer.stop();
      mEntered = true;
      mMeanwhile();
      fake_engine::Release(mFunction);
    });
    mTimer.start(5);
  }
  ~HeldCall() { fake_engine::Release(mFunction); }
  HeldCall(const HeldCall&) = delete;
  HeldCall& operator=(const HeldCall&) = delete;

  bool entered() const { return mEntered; }

 private:
  std::string mFunction;
  std::function<void()> mMeanwhile;
  size_t mBefore;
  QTimer mTimer;
  bool mEntered = false;
};

// The child process of closeDuringHeldRefresh: the whole program against the
// fake engine; the window is closed while a refresh is held, then the refresh
// is released. Prints what it saw and the engine calls in order.
int CloseDuringRefreshChild(char* program) {
  StoreProfiles(2);
  fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
  fake_engine::SetProgress(100);
  qAddPreRoutine([] {
    QTimer::singleShot(0, [] {
      MainWindow* window = gMainWindow;
      if (!window) return;
      HeldCall held("Lib_ProfileRefresh", [window] {
        const bool closed = window->close();
        std::printf("closed %d hidden %d stopped %d\n", closed, window->isHidden(),
                    int(fake_engine::CallsTo("Lib_StopInstance").size()));
        std::fflush(stdout);
      });
      if (!PressCardButton(window, 0, "pushButtonRefresh")) std::printf("no card\n");
      std::printf("refresh returned, entered %d\n", held.entered());
    });
  });
  std::vector<char*> arguments{program, nullptr};
  int count = 1;
  const int status = runApplication(count, arguments.data());
  for (const fake_engine::Call& call : fake_engine::Calls()) {
    if (call.function == "Lib_Log" && call.arguments[2] == "Main Window is closed, Exiting") {
      std::printf("closed line\n");
    } else if (call.function == "Lib_ProfileRefresh" || call.function == "Lib_StopInstance") {
      std::printf("%s\n", call.function.c_str());
    }
  }
  std::printf("status %d\n", status);
  return 0;
}

}  // namespace

class ProfileFlowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir mDir;
  std::unique_ptr<MainWindow> mWindow;

  // A shown, active window on the profile list with `count` cards.
  MainWindow* ListWindow(int count) {
    StoreProfiles(count);
    mWindow = std::make_unique<MainWindow>();
    if (!ShowActive(mWindow.get())) return nullptr;
    // Loaded at construction, and again once the show's reload has run.
    if (!QTest::qWaitFor([] { return fake_engine::CallsTo("Lib_ProfileList").size() >= 2; })) return nullptr;
    if (ProfileList(mWindow.get())->cards().size() != count) return nullptr;
    return mWindow.get();
  }

  // The same with two cards, the window watching an empty params file for
  // links handed over by later starts.
  MainWindow* ListWindowWatching(const QString& params) {
    if (!WriteFile(params, "")) return nullptr;
    fake_engine::SetText("Lib_GetParamsFilePath", params.toStdString());
    return ListWindow(2);
  }

 private slots:
  void initTestCase() {
    InitUiResources();
    QVERIFY(mDir.isValid());
  }

  void init() { fake_engine::Reset(); }

  void cleanup() { mWindow.reset(); }

  // What a refresh shows for each outcome the engine's status calls report.
  void refreshOutcome_data() {
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("succeeded") << kSucceeded << 100 << true;
    QTest::newRow("result true below 100") << kSucceeded << 90 << true;
    QTest::newRow("failed enrolment") << kFailed << -69 << false;
    QTest::newRow("result missing") << "{\"detail\": \"x\"}" << 100 << false;
    QTest::newRow("result not a flag") << "{\"result\": \"true\"}" << 100 << false;
    QTest::newRow("not JSON") << "result: true" << 100 << false;
    QTest::newRow("empty text") << "" << 100 << false;
  }

  void refreshOutcome() {
    QFETCH(QString, detail);
    QFETCH(int, code);
    QFETCH(bool, refreshed);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    QTRY_VERIFY(!fake_engine::CallsTo("Lib_ProfileList").empty());
    fake_engine::SetText("Lib_ProfileAddStatusDetail", detail.toStdString());
    fake_engine::SetProgress(code);
    QWidget* overlay = window->findChild<QWidget*>("popupScreen");

    QString busyName;
    bool overlayFocused = false;
    HeldCall held("Lib_ProfileRefresh", [&] {
      busyName = overlay->accessibleName();
      overlayFocused = QApplication::focusWidget() == overlay;
    });
    QVERIFY(PressCardButton(window, 1, "pushButtonRefresh"));
    QVERIFY(held.entered());
    QCOMPARE(busyName, QStringLiteral("Refreshing profile. "));
    QVERIFY(overlayFocused);
    QCOMPARE(overlay->accessibleName(), QString());
    QVERIFY(!overlay->isVisible());
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);

    const auto refreshes = fake_engine::CallsTo("Lib_ProfileRefresh");
    QCOMPARE(refreshes.size(), size_t(1));
    QCOMPARE(refreshes[0].arguments, std::vector<std::string>{"1"});
    QVERIFY(refreshes[0].thread != std::this_thread::get_id());
    // The outcome is read on this thread once the call has returned.
    const QStringList names = [] {
      QStringList list;
      for (const auto& call : fake_engine::Calls()) list << QString::fromStdString(call.function);
      return list;
    }();
    const int at = names.indexOf("Lib_ProfileRefresh");
    QCOMPARE(names.mid(at + 1).filter(QRegularExpression("^Lib_ProfileAddStatus")),
             QStringList({"Lib_ProfileAddStatusDetail", "Lib_ProfileAddStatusPercent"}));
    QVERIFY(fake_engine::CallsTo("Lib_ProfileAddStatusDetail")[0].thread == std::this_thread::get_id());

    if (refreshed) {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
      QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("profile refreshed. "));
      // The toast, raised after the name, holds the focus.
      QCOMPARE(WindowToastTexts(window, true), QStringList{kReconnect});
      QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("toast"));
      // Reloaded at once: the cards carry the refreshed dates.
      const QStringList operations = ProfileOperations();
      QVERIFY(operations.mid(operations.lastIndexOf("Lib_ProfileRefresh") + 1).contains("Lib_ProfileList"));
    } else {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
      QVERIFY(window->findChild<QWidget*>("pushButtonProcessingRetry")->isVisible());
      QVERIFY(window->findChild<QWidget*>("pushButtonCancel")->isVisible());
      QCOMPARE(WindowToastTexts(window, true), QStringList());
    }
    QCOMPARE(ErrorLines(), QStringList());
  }

  // Every action on a profile chosen at position 1 (of Net 0, Net 1, Net 2)
  // after another process changed the store: it acts on Net 1 at position 1,
  // or calls nothing, logs, reloads the list and says that it changed. (What
  // a revocation that went through owes, the revoked mark or the credential
  // list's reload, has its own tests.)
  void listChangedElsewhere_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("stored");  // the store once changed
    QTest::addColumn<QString>("reenrolled");
    QTest::addColumn<bool>("acted");
    const QStringList actions = {"refresh", "retry", "delete", "more", "revoke this device", "revoke another device"};
    for (const QString& action : actions) {
      const QByteArray name = action.toUtf8();
      QTest::newRow(name + ", an earlier profile deleted") << action << QStringList{"Net 1", "Net 2"} << "" << false;
      QTest::newRow(name + ", its position gone") << action << QStringList{"Net 0"} << "" << false;
      QTest::newRow(name + ", enrolled again") << action << QStringList{"Net 0", "Net 1", "Net 2"} << "Net 1" << false;
      QTest::newRow(name + ", a later profile deleted") << action << QStringList{"Net 0", "Net 1"} << "" << true;
      QTest::newRow(name + ", a profile added") << action << QStringList{"Net 0", "Net 1", "Net 2", "Net 3"} << ""
                                                << true;
    }
  }

  void listChangedElsewhere() {
    QFETCH(QString, action);
    QFETCH(QStringList, stored);
    QFETCH(QString, reenrolled);
    QFETCH(bool, acted);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    fake_engine::SetText("Lib_ProfileDelete", kSucceeded);
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}, {"a", false}}));
    fake_engine::SetText("Lib_RevokeCertificate", kSucceeded);
    fake_engine::SetNumber("Lib_RevokeCurrentProfile", 1);
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    const auto changeStore = [&] {
      fake_engine::SetText("Lib_ProfileList", ProfileListOf(stored, reenrolled));
      fake_engine::SetNumber("Lib_ProfileCount", stored.size());
    };
    const auto revoke = [&](const QString& device) {
      SelfServiceItemForm* card = nullptr;
      for (SelfServiceItemForm* each : credentials->cards()) {
        if (each->deviceIdentifier() == device) card = each;
      }
      if (!card) return false;
      card->animateOptions(true);
      card->findChild<QAbstractButton*>("pushButtonRevoke")->click();
      return window->findChild<QWidget*>("popupScreen2")->isVisible();
    };
    QAbstractButton* revokeOK = OverlayButton(window, "popupScreen2", "pushButtonRevokeOK");

    QString function;  // the call that acts on the chosen profile
    size_t before = 0;
    if (action == "refresh" || action == "retry") {
      function = "Lib_ProfileRefresh";
      if (action == "retry") {
        fake_engine::SetText("Lib_ProfileAddStatusDetail", kFailed);
        fake_engine::SetProgress(-69);
        QVERIFY(PressCardButton(window, 1, "pushButtonRefresh"));
        QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
        fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
        fake_engine::SetProgress(100);
        before = 1;
        changeStore();
        window->findChild<QWidget*>("tabProcessingScreen")
            ->findChild<QAbstractButton*>("pushButtonProcessingRetry")
            ->click();
      } else {
        changeStore();
        QVERIFY(PressCardButton(window, 1, "pushButtonRefresh"));
      }
    } else if (action == "delete") {
      function = "Lib_ProfileDelete";
      QVERIFY(PressCardButton(window, 1, "pushButtonDelete"));
      changeStore();
      OverlayButton(window, "popupScreen", "pushButtonDeleteOK")->click();
    } else if (action == "more") {
      function = "Lib_SSCertificateList";
      changeStore();
      QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
    } else {
      QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
      function = "Lib_RevokeCertificate";
      QVERIFY(revoke(action == "revoke this device" ? "me" : "a"));
      changeStore();
      revokeOK->click();
    }

    const auto calls = fake_engine::CallsTo(function.toStdString());
    QCOMPARE(calls.size(), before + (acted ? 1 : 0));
    for (const fake_engine::Call& call : calls) QCOMPARE(call.arguments[0], std::string("1"));
    for (const char* other : {"Lib_ProfileRefresh", "Lib_ProfileDelete", "Lib_SSCertificateList",
                              "Lib_RevokeCertificate", "Lib_RevokeCurrentProfile"}) {
      for (const fake_engine::Call& call : fake_engine::CallsTo(other)) QCOMPARE(call.arguments[0], std::string("1"));
    }
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);
    QVERIFY(!window->findChild<QWidget*>("popupScreen")->isVisible());
    QVERIFY(!window->findChild<QWidget*>("popupScreen2")->isVisible());
    const QStringList changedLines = ErrorLines().filter(QStringLiteral("not started: the profile list changed"));
    if (acted) {
      QVERIFY(!WindowToastTexts(window, true).contains(kListChangedToast));
      QCOMPARE(changedLines, QStringList());
      return;
    }
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(WindowToastTexts(window, true), QStringList{kListChangedToast});
    QCOMPARE(QApplication::focusWidget(), WindowToasts(window, true).last());
    QCOMPARE(changedLines.size(), 1);
    QVERIFY2(changedLines[0].contains(QStringLiteral(" of profile 1 ")), qPrintable(changedLines[0]));
    // Reloaded at once: the cards name the stored profiles.
    QStringList shown;
    for (ProfileItemForm* card : ProfileList(window)->cards()) shown << card->identity().ssid;
    QCOMPARE(shown, stored);
  }

  // Another process writes the store: the list on view reloads, once the
  // window is idle; a list not on view reloads when it is shown.
  void storeWrittenElsewhere_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("the list shows") << "list";
    QTest::newRow("the credential list shows") << "credentials";
    QTest::newRow("a delete runs") << "delete";
  }

  void storeWrittenElsewhere() {
    QFETCH(QString, meanwhile);
    MainWindow* window = ListWindowWatching(mDir.filePath("params"));
    QVERIFY(window);
    // As the engine writes it: a new file in the old one's place.
    const auto writeStore = [this] {
      fake_engine::SetText("Lib_ProfileList", ProfileList(3));
      QSaveFile file(mDir.filePath("profiles.wyqdata"));
      return file.open(QIODevice::WriteOnly) && file.write(QUuid::createUuid().toByteArray()) > 0 && file.commit();
    };
    if (meanwhile == "list") {
      QVERIFY(writeStore());
    } else if (meanwhile == "credentials") {
      fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}}));
      QVERIFY(PressCardButton(window, 0, "pushButtonMore"));
      const size_t lists = fake_engine::CallsTo("Lib_ProfileList").size();
      QVERIFY(writeStore());
      QTest::qWait(3 * ProfileScreenForm::kReloadMs);
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileList").size(), lists);
      OverlayButton(window, "tabSelfServiceScreen", "pushButtonBack2")->click();
    } else {
      fake_engine::SetText("Lib_ProfileDelete", kFailed);
      size_t listsBefore = 0;
      size_t listsAfter = 0;
      bool written = false;
      HeldCall held("Lib_ProfileDelete", [&] {
        listsBefore = fake_engine::CallsTo("Lib_ProfileList").size();
        written = writeStore();
        QTest::qWait(3 * ProfileScreenForm::kReloadMs);
        listsAfter = fake_engine::CallsTo("Lib_ProfileList").size();
      });
      QVERIFY(PressCardButton(window, 1, "pushButtonDelete"));
      OverlayButton(window, "popupScreen", "pushButtonDeleteOK")->click();
      QVERIFY(held.entered() && written);
      QCOMPARE(listsAfter, listsBefore);
    }
    QTRY_COMPARE(ProfileList(window)->cards().size(), 3);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
  }

  // The delete confirmation and each answer to it.
  void deleteOutcome_data() {
    QTest::addColumn<QString>("answer");   // "Delete" or "Cancel"
    QTest::addColumn<QString>("document");  // the engine's answer
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deleted") << "Delete" << kSucceeded << true;
    QTest::newRow("not deleted") << "Delete" << kFailed << false;
    QTest::newRow("result missing") << "Delete" << "{\"error\": null}" << false;
    QTest::newRow("not JSON") << "Delete" << "Error Deleting Profile x" << false;
    QTest::newRow("empty text") << "Delete" << "" << false;
    QTest::newRow("cancelled") << "Cancel" << kSucceeded << false;
  }

  void deleteOutcome() {
    QFETCH(QString, answer);
    QFETCH(QString, document);
    QFETCH(bool, deleted);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileDelete", document.toStdString());
    ProfileScreenForm* list = ProfileList(window);
    QWidget* overlay = window->findChild<QWidget*>("popupScreen");

    QVERIFY(PressCardButton(window, 1, "pushButtonDelete"));
    QVERIFY(overlay->isVisible());
    QVERIFY(window->findChild<QWidget*>("confirm")->isVisible());
    // Nothing beneath the panel takes the keyboard.
    QCOMPARE(list->focusPolicy(), Qt::NoFocus);
    QCOMPARE(Card(window, 0)->findChild<QWidget*>("pushButtonRefresh")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(list->findChild<QWidget*>("pushButtonAbout")->focusPolicy(), Qt::NoFocus);
    QVERIFY(fake_engine::CallsTo("Lib_ProfileDelete").empty());

    if (answer == "Cancel") {
      OverlayButton(window, "popupScreen", "pushButtonDeleteCancel")->click();
      QVERIFY(!overlay->isVisible());
      QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
      QCOMPARE(list->findChild<QWidget*>("pushButtonAbout")->focusPolicy(), Qt::StrongFocus);
      QVERIFY(fake_engine::CallsTo("Lib_ProfileDelete").empty());
      return;
    }

    QString busyName;
    bool spinnerInPlaceOfPanel = false;
    HeldCall held("Lib_ProfileDelete", [&] {
      busyName = overlay->accessibleName();
      spinnerInPlaceOfPanel = overlay->isVisible() && window->findChild<QWidget*>("spinner")->isVisible() &&
                              !window->findChild<QWidget*>("confirm")->isVisible();
    });
    fake_engine::SetText("Lib_ProfileList", ProfileList(deleted ? 2 : 3));
    fake_engine::SetNumber("Lib_ProfileCount", deleted ? 2 : 3);
    OverlayButton(window, "popupScreen", "pushButtonDeleteOK")->click();
    QVERIFY(held.entered());
    QCOMPARE(busyName, QStringLiteral("Deleting profile. "));
    QVERIFY(spinnerInPlaceOfPanel);
    QVERIFY(!overlay->isVisible());
    QCOMPARE(overlay->accessibleName(), QString());

    const auto deletes = fake_engine::CallsTo("Lib_ProfileDelete");
    QCOMPARE(deletes.size(), size_t(1));
    QCOMPARE(deletes[0].arguments, std::vector<std::string>{"1"});
    QVERIFY(deletes[0].thread != std::this_thread::get_id());
    QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
    const QStringList operations = ProfileOperations();
    const int at = operations.lastIndexOf("Lib_ProfileDelete");
    if (deleted) {
      QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("Profile deleted. "));
      QCOMPARE(QApplication::focusWidget(), window->centralWidget());
      QCOMPARE(CountLog("Deleted profile", 0), 1);
      QCOMPARE(ErrorLines(), QStringList());
      QCOMPARE(WindowToastTexts(window, true), QStringList());
      // Reloaded at once: no card with the old positions stays clickable.
      QCOMPARE(operations.mid(at + 1), QStringList{"Lib_ProfileList"});
      QCOMPARE(list->cards().size(), 2);
      for (ProfileItemForm* card : list->cards()) {
        QCOMPARE(card->findChild<QWidget*>("pushButtonRefresh")->focusPolicy(), Qt::StrongFocus);
      }
    } else {
      QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("Failed to delete profile. "));
      QCOMPARE(ErrorLines(), QStringList{"Failed Delete of profile"});
      QCOMPARE(WindowToastTexts(window, true), QStringList{kDeleteFailedToast});
      QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("toast"));
      QCOMPARE(Card(window, 0)->findChild<QWidget*>("pushButtonRefresh")->focusPolicy(), Qt::StrongFocus);
      QCOMPARE(operations.mid(at + 1), QStringList());
      QTest::qWait(3 * ProfileScreenForm::kReloadMs);
      QCOMPARE(ProfileOperations().mid(at + 1), QStringList());
    }
  }

  // Five hundred deletes that return at once: none hangs the window.
  void fiveHundredInstantDeletes() {
    MainWindow* window = ListWindow(1);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileDelete", kSucceeded);
    std::atomic<bool> done{false};
    // Catches a hang, not a slow run: under the sanitizers, with full stacks
    // for every allocation, the 500 deletes took over 90 s on a busy machine.
    std::thread watchdog([&] {
      for (int i = 0; i < 8000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!done) {
        std::fprintf(stderr, "the deletes hang\n");
        std::abort();
      }
    });
    // The engine keeps answering that the one profile is stored.
    ProfileList(window)->on_ProfileSelected(0);
    QAbstractButton* ok = OverlayButton(window, "popupScreen", "pushButtonDeleteOK");
    int completed = 0;
    for (int i = 0; i < 500; ++i) {
      QMetaObject::invokeMethod(window, "pushButtonDeleteClicked");
      if (!ok->isVisible()) break;
      ok->click();
      if (window->busyState() != MainWindow::BusyState::Idle) break;
      ++completed;
    }
    done = true;
    watchdog.join();
    QCOMPARE(completed, 500);
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileDelete").size(), size_t(500));
    QCOMPARE(CountLog("Deleted profile", 0), 500);
  }

  // More hands the selected profile to the credential list; a list that did
  // not load leads back with the toast. The engine answers the empty text for
  // every failure (a 500 included) and for a list without credentials alike,
  // and a device that has a profile has a credential: the empty text is a
  // failure. The empty view of an earlier list never shows behind the spinner.
  void moreWithoutCredentials_data() {
    QTest::addColumn<std::string>("answer");
    QTest::newRow("the empty text: no credentials") << std::string();
    QTest::newRow("the empty text: the service answered 500") << std::string();
    QTest::newRow("not a list") << std::string("not a list");
  }

  void moreWithoutCredentials() {
    QFETCH(std::string, answer);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    auto* emptyView = credentials->findChild<QWidget*>("widgetNoProfiles");
    // An earlier profile's list without credentials: the empty view.
    fake_engine::SetText("Lib_SSCertificateList", R"({"certificates":[]})");
    QVERIFY(PressCardButton(window, 0, "pushButtonMore"));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
    QVERIFY(emptyView->isVisible());
    QMetaObject::invokeMethod(window, "on_pushButtonBack2_clicked");
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));

    fake_engine::SetText("Lib_SSCertificateList", answer);
    bool emptyViewBehindSpinner = true;
    HeldCall held("Lib_SSCertificateList", [&] { emptyViewBehindSpinner = emptyView->isVisible(); });
    QVERIFY(PressCardButton(window, 2, "pushButtonMore"));
    QVERIFY(held.entered());
    QVERIFY(!emptyViewBehindSpinner);
    QCOMPARE(credentials->profileIndex(), 2);
    QVERIFY(!window->mCredentialsLoaded);
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(WindowToastTexts(window, true), QStringList{kNoCredentialsToast});
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);
  }

  // More hands the selected profile and its SSID to the credential list,
  // which lists that profile's credentials.
  void moreListsTheCredentials() {
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"a", false}, {"me", true}}));
    QVERIFY(PressCardButton(window, 2, "pushButtonMore"));
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
    QVERIFY(window->mCredentialsLoaded);
    const auto loads = fake_engine::CallsTo("Lib_SSCertificateList");
    QCOMPARE(loads.size(), size_t(1));
    QCOMPARE(loads[0].arguments, std::vector<std::string>{"2"});
    QVERIFY(loads[0].thread != std::this_thread::get_id());
    QCOMPARE(credentials->cards().size(), 2);
    QCOMPARE(credentials->findChild<QLabel*>("labelNetworkCredential")->text(), QStringLiteral("Net 2"));
    QCOMPARE(WindowToastTexts(window, true), QStringList());
  }

  // The list keeps its place across screens: back from More or About (or
  // from a More that did not load), or reloaded while a card holds the focus,
  // it stands where it stood, and a click at the spot of a card opens (or,
  // back from its More, closes) that same card.
  void listKeepsItsPlace_data() {
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("place");  // "top" or "middle"
    for (const char* away : {"More, Back", "About, Back", "More without credentials", "reload, a card focused"}) {
      for (const char* place : {"top", "middle"}) QTest::addRow("%s, %s", away, place) << away << place;
    }
  }

  void listKeepsItsPlace() {
    QFETCH(QString, away);
    QFETCH(QString, place);
    MainWindow* window = ListWindow(10);
    QVERIFY(window);
    auto* area = ProfileList(window)->findChild<QScrollArea*>("scrollArea");
    QVERIFY(area);
    QScrollBar* bar = area->verticalScrollBar();
    // Laid out: every card shown, the list taller than its view.
    QTRY_VERIFY(ProfileList(window)->cards().last()->isVisible() && bar->maximum() > 0);
    bar->setValue(place == "top" ? 0 : bar->maximum() / 2);
    const int value = bar->value();
    // The middle of the second card in full view.
    QPoint spot;
    int inView = 0;
    for (ProfileItemForm* shown : ProfileList(window)->cards()) {
      const QRect r(shown->mapTo(area->viewport(), QPoint()), shown->size());
      if (area->viewport()->rect().contains(r) && ++inView == 2) spot = shown->mapTo(window, shown->rect().center());
    }
    QVERIFY(inView >= 2);
    auto cardAt = [&] {
      for (QWidget* w = window->childAt(spot); w; w = w->parentWidget()) {
        if (auto* card = qobject_cast<ProfileItemForm*>(w)) return card->profileIndex();
      }
      return -1;
    };
    const int card = cardAt();
    QVERIFY(card >= 0);

    fake_engine::SetText("Lib_SSCertificateList",
                         away == "More without credentials" ? "not a list" : Credentials({{"a", false}}));
    if (away == "reload, a card focused") {
      Card(window, card)->findChild<QWidget*>("widgetCard")->setFocus(Qt::TabFocusReason);
      ProfileList(window)->startRefreshTimer();
    } else if (away == "About, Back") {
      QMetaObject::invokeMethod(window, "on_pushButtonAbout_clicked");
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenAbout));
      QMetaObject::invokeMethod(window, "on_pushButtonBack_clicked");
    } else {
      QVERIFY(PressCardButton(window, card, "pushButtonMore"));
      if (away == "More, Back") {
        QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
        QMetaObject::invokeMethod(window, "on_pushButtonBack2_clicked");
      }
    }
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    // The show's reload has replaced the cards.
    const size_t loads = fake_engine::CallsTo("Lib_ProfileList").size();
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > loads);
    QTest::qWait(50);
    QCOMPARE(bar->value(), value);
    QCOMPARE(cardAt(), card);
    // Back from More the card stays open, its More focused (reloaded too);
    // a click closes it then.
    const bool open = away == "More, Back";
    QVERIFY(Card(window, card));
    QCOMPARE(Card(window, card)->isOpen(), open);
    if (open) QCOMPARE(QApplication::focusWidget(), Card(window, card)->findChild<QWidget*>("pushButtonMore"));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, spot);
    QTRY_VERIFY(Card(window, card) && Card(window, card)->isOpen() != open);
    QCOMPARE(ProfileList(window)->selectedProfileIndex(), card);
  }

  // The toast of a refresh still shows when the person moves on: a
  // confirmation that opens takes it away, and the question's own button,
  // clicked at its place in the window, takes the click.
  void toastNeverStandsInTheWay_data() {
    QTest::addColumn<QString>("question");
    QTest::newRow("Revoke, after More and a card") << "revoke";
    QTest::newRow("Delete") << "delete";
  }

  void toastNeverStandsInTheWay() {
    QFETCH(QString, question);
    MainWindow* window = ListWindow(2);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}, {"a", false}}));
    fake_engine::SetText("Lib_RevokeCertificate", kSucceeded);
    fake_engine::SetText("Lib_ProfileDelete", kSucceeded);
    QVERIFY(PressCardButton(window, 1, "pushButtonRefresh"));
    QCOMPARE(WindowToastTexts(window, true), QStringList{kReconnect});
    QPointer<QLabel> toast = WindowToasts(window, true).first();

    const char* overlay = question == "revoke" ? "popupScreen2" : "popupScreen";
    QAbstractButton* answer =
        OverlayButton(window, overlay, question == "revoke" ? "pushButtonRevokeOK" : "pushButtonDeleteOK");
    QVERIFY(answer);
    if (question == "revoke") {
      QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
      SelfServiceItemForm* card = window->findChild<SelfServiceForm*>()->cards().value(1);
      QVERIFY(card);
      card->animateOptions(true);
      card->findChild<QAbstractButton*>("pushButtonRevoke")->click();
    } else {
      QVERIFY(PressCardButton(window, 0, "pushButtonDelete"));
    }
    QVERIFY(window->findChild<QWidget*>(overlay)->isVisible());
    // Within the toast's ten seconds, yet it has gone.
    QTRY_VERIFY(toast.isNull());
    QCOMPARE(WindowToastTexts(window, true), QStringList());

    const QPoint at = answer->mapTo(window, answer->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    const char* call = question == "revoke" ? "Lib_RevokeCertificate" : "Lib_ProfileDelete";
    QTRY_COMPARE(fake_engine::CallsTo(call).size(), size_t(1));
    QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
  }

  // A screen reader's deferred reading of a screen never takes the focus
  // from an open question or the spinner, nor reads a screen the person has
  // left, nor takes the focus the person has moved since (by Tab or a click
  // on a card): it is dropped then. A press that moves no focus, and the
  // window's own moves (a toast), leave it to be read.
  void deferredAnnouncementGivesWay_data() {
    QTest::addColumn<int>("screen");       // whose reading is scheduled
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("read");
    const int consent = MainWindow::ScreenInitial;
    const int profiles = MainWindow::ScreenProfiles;
    const int credentials = MainWindow::ScreenSelfService;
    QTest::newRow("credential list") << credentials << "nothing" << true;
    QTest::newRow("credential list, Revoke question open") << credentials << "revoke question" << false;
    QTest::newRow("credential list, spinner") << credentials << "spinner" << false;
    QTest::newRow("credential list, About shown") << credentials << "About" << false;
    QTest::newRow("credential list, About and Back") << credentials << "About, Back" << false;
    QTest::newRow("credential list, focus moved by Tab") << credentials << "Tab" << false;
    QTest::newRow("credential list, a card opened with the mouse") << credentials << "card clicked" << false;
    QTest::newRow("profile list") << profiles << "nothing" << true;
    QTest::newRow("profile list, Delete question open") << profiles << "delete question" << false;
    QTest::newRow("profile list, spinner") << profiles << "spinner" << false;
    QTest::newRow("profile list, More shown") << profiles << "More" << false;
    QTest::newRow("profile list, More and Back") << profiles << "More, Back" << false;
    QTest::newRow("profile list, focus moved by Tab") << profiles << "Tab" << false;
    QTest::newRow("profile list, a key that moves nothing") << profiles << "Shift" << true;
    QTest::newRow("profile list, a toast") << profiles << "toast" << true;
    QTest::newRow("consent") << consent << "nothing" << true;
    QTest::newRow("consent, declined") << consent << "Don't set it up" << false;
  }

  void deferredAnnouncementGivesWay() {
    QFETCH(int, screen);
    QFETCH(QString, meanwhile);
    QFETCH(bool, read);
    MainWindow* window = ListWindow(2);
    QVERIFY(window);
    window->setAccessibilityCheck([] { return true; });
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}, {"a", false}}));
    auto* credentials = window->findChild<SelfServiceForm*>();
    QWidget* target = window->findChild<QWidget*>(
        screen == MainWindow::ScreenInitial ? "tabInitialScreen"
        : screen == MainWindow::ScreenProfiles ? "tabProfileScreen" : "tabSelfServiceScreen");
    if (screen == MainWindow::ScreenSelfService) {
      QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
    } else {
      window->showScreen(MainWindow::ScreenAbout);
      window->showScreen(screen);
    }
    QCOMPARE(window->currentScreen(), screen);
    target->setAccessibleName(QString());
    // The reading scheduled by that show (8 s for the lists, 500 ms for the
    // consent screen); what happens meanwhile may schedule others.
    QList<QPointer<QTimer>> due;
    for (QTimer* timer : window->findChildren<QTimer*>("announcementTimer")) due << timer;
    QCOMPARE(due.size(), 1);

    QWidget* panel = nullptr;
    if (meanwhile == "revoke question") {
      SelfServiceItemForm* card = credentials->cards().value(1);
      QVERIFY(card);
      card->animateOptions(true);
      card->findChild<QAbstractButton*>("pushButtonRevoke")->click();
      panel = window->findChild<QWidget*>("popupScreen2");
    } else if (meanwhile == "delete question") {
      QVERIFY(PressCardButton(window, 0, "pushButtonDelete"));
      panel = window->findChild<QWidget*>("popupScreen");
    } else if (meanwhile == "spinner") {
      window->showSpinner(true);
      panel = window->findChild<QWidget*>("popupScreen");
      panel->setFocus(Qt::OtherFocusReason);
    } else if (meanwhile == "About") {
      QMetaObject::invokeMethod(window, "on_pushButtonAbout_clicked");
    } else if (meanwhile == "More") {
      QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
    } else if (meanwhile == "More, Back") {
      QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
      QMetaObject::invokeMethod(window, "on_pushButtonBack2_clicked");
    } else if (meanwhile == "About, Back") {
      QMetaObject::invokeMethod(window, "on_pushButtonAbout_clicked");
      QMetaObject::invokeMethod(window, "on_pushButtonBack_clicked");
    } else if (meanwhile == "Don't set it up") {
      window->findChild<QWidget*>("tabInitialScreen")->findChild<QAbstractButton*>("pushButtonDontAdd")->click();
    } else if (meanwhile == "Tab") {
      // On to a control of the screen.
      auto onControl = [target] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != target && target->isAncestorOf(focus);
      };
      for (int i = 0; i < 20 && (i == 0 || !onControl()); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
      }
      QVERIFY(onControl());
    } else if (meanwhile == "Shift") {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : window, Qt::Key_Shift);
      QCOMPARE(QApplication::focusWidget(), focus);
    } else if (meanwhile == "card clicked") {
      SelfServiceItemForm* card = credentials->cards().value(1);
      QVERIFY(card);
      QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        card->mapTo(window, card->rect().center()));
      QVERIFY(card->isAncestorOf(QApplication::focusWidget()));
    } else if (meanwhile == "toast") {
      window->showToast(QStringLiteral("A toast"), 10000);
    }
    QWidget* focusBefore = QApplication::focusWidget();
    if (panel) QVERIFY(panel->isVisible() && (panel == focusBefore || panel->isAncestorOf(focusBefore)));

    QCOMPARE(window->currentScreen() == screen, meanwhile.endsWith("Back") || meanwhile.contains("question") ||
                                                    meanwhile == "spinner" || meanwhile == "nothing" ||
                                                    meanwhile == "Tab" || meanwhile == "Shift" ||
                                                    meanwhile == "card clicked" || meanwhile == "toast");
    // Its time comes.
    due.first()->start(0);
    QTRY_VERIFY(due.first().isNull());  // gone once it has fired

    if (read) {
      QVERIFY(!target->accessibleName().isEmpty());
      QVERIFY(target->hasFocus());
    } else {
      QCOMPARE(target->accessibleName(), QString());
      QVERIFY(!target->hasFocus());
      if (panel || meanwhile == "Tab" || meanwhile == "card clicked") {
        QCOMPARE(QApplication::focusWidget(), focusBefore);
      }
    }
    if (meanwhile == "spinner") window->showSpinner(false);
  }

  // Each kind of revocation: the panel asked, the engine calls, the screen
  // left on, the toasts in order and the revoked mark.
  void revoke_data() {
    QTest::addColumn<std::string>("list");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("markAnswer");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("errors");
    const std::string mine = Credentials({{"me", true}, {"a", false}, {"gerät-7", false}});
    const std::string unmarked = Credentials({{"me", false}, {"a", false}});
    const QString current = "Revoke Current Device?";
    const QString other = "Revoke Device?";
    const int profiles = MainWindow::ScreenProfiles;
    const int credentials = MainWindow::ScreenSelfService;
    QTest::newRow("this device") << mine << "me" << kSucceeded << true << current << profiles << QStringList()
                                 << true << QStringList();
    QTest::newRow("this device, mark not stored")
        << mine << "me" << kSucceeded << false << current << profiles << QStringList() << true
        << QStringList{"Failed to mark profile 1 revoked"};
    QTest::newRow("another device") << mine << "gerät-7" << kSucceeded << true << other << credentials
                                    << QStringList() << false << QStringList();
    QTest::newRow("no credential marked current")
        << unmarked << "me" << kSucceeded << true << other << credentials << QStringList() << false << QStringList();
    QTest::newRow("failure") << mine << "a" << kFailed << true << other << credentials
                             << QStringList{kRevokeFailedToast, kRevokeUnableToast} << false
                             << QStringList{"Failed Revocation of certificate"};
    QTest::newRow("failure, answer not JSON") << mine << "me" << "Unable" << true << current << credentials
                                              << QStringList{kRevokeFailedToast, kRevokeUnableToast} << false
                                              << QStringList{"Failed Revocation of certificate"};
  }

  void revoke() {
    QFETCH(std::string, list);
    QFETCH(QString, selected);
    QFETCH(QString, answer);
    QFETCH(bool, markAnswer);
    QFETCH(QString, panel);
    QFETCH(int, screen);
    QFETCH(QStringList, toasts);
    QFETCH(bool, marked);
    QFETCH(QStringList, errors);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_SSCertificateList", list);
    fake_engine::SetText("Lib_RevokeCertificate", answer.toStdString());
    fake_engine::SetNumber("Lib_RevokeCurrentProfile", markAnswer ? 1 : 0);
    QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    SelfServiceItemForm* card = nullptr;
    for (SelfServiceItemForm* each : credentials->cards()) {
      if (each->deviceIdentifier() == selected) card = each;
    }
    QVERIFY(card);
    card->animateOptions(true);
    QTRY_VERIFY(card->findChild<QAbstractButton*>("pushButtonRevoke")->isVisible());
    card->findChild<QAbstractButton*>("pushButtonRevoke")->click();

    QWidget* panelOverlay = window->findChild<QWidget*>("popupScreen2");
    QVERIFY(panelOverlay->isVisible());
    QCOMPARE(panelOverlay->findChild<QLabel*>("label_2")->text(), panel);
    QCOMPARE(credentials->focusPolicy(), Qt::NoFocus);
    QWidget* busyOverlay = window->findChild<QWidget*>("popupScreen");
    QString busyName;
    bool panelHidden = false;
    HeldCall held("Lib_RevokeCertificate", [&] {
      busyName = busyOverlay->accessibleName();
      panelHidden = !panelOverlay->isVisible() && busyOverlay->isVisible();
    });
    if (marked) fake_engine::SetText("Lib_ProfileList", ProfileList(3, 1));
    const size_t loadsBefore = fake_engine::CallsTo("Lib_SSCertificateList").size();
    OverlayButton(window, "popupScreen2", "pushButtonRevokeOK")->click();
    QVERIFY(held.entered());
    QCOMPARE(busyName, QStringLiteral("Revoking certificate. "));
    QVERIFY(panelHidden);
    QCOMPARE(busyOverlay->accessibleName(), QString());

    const auto revocations = fake_engine::CallsTo("Lib_RevokeCertificate");
    QCOMPARE(revocations.size(), size_t(1));
    QCOMPARE(revocations[0].arguments, (std::vector<std::string>{"1", selected.toUtf8().toStdString()}));
    QVERIFY(revocations[0].thread != std::this_thread::get_id());
    const auto marks = fake_engine::CallsTo("Lib_RevokeCurrentProfile");
    QCOMPARE(marks.size(), size_t(marked ? 1 : 0));
    if (marked) {
      QCOMPARE(marks[0].arguments, (std::vector<std::string>{"1", "true"}));
      QVERIFY(marks[0].thread == std::this_thread::get_id());
    }
    QCOMPARE(window->currentScreen(), screen);
    QCOMPARE(WindowToastTexts(window, true), toasts);
    if (!toasts.isEmpty()) QCOMPARE(QApplication::focusWidget(), WindowToasts(window, true).last());
    QCOMPARE(ErrorLines(), errors);
    const bool revoked = answer == kSucceeded;
    QCOMPARE(window->centralWidget()->accessibleName(),
             revoked ? QStringLiteral("Revoked certificate. ") : QStringLiteral("Failed to revoke device. "));
    QCOMPARE(CountLog("Revoked certificate", 0), revoked ? 1 : 0);
    QCOMPARE(CountLog("Revoked Current device certificate", 0), marked && markAnswer ? 1 : 0);
    QCOMPARE(credentials->focusPolicy(), Qt::StrongFocus);
    if (marked) {
      // The list's reload after the mark shows it on that profile's card.
      QTRY_VERIFY(Card(window, 1) && Card(window, 1)->findChild<QWidget*>("labelRevoke")->isVisibleTo(Card(window, 1)));
      const QStringList operations = ProfileOperations();
      QVERIFY(operations.lastIndexOf("Lib_ProfileList") > operations.indexOf("Lib_RevokeCurrentProfile"));
    } else if (revoked) {
      // Another device's credential: the list reloads and stays.
      QTRY_COMPARE(fake_engine::CallsTo("Lib_SSCertificateList").size(), loadsBefore + 1);
      QCOMPARE(credentials->profileIndex(), 1);
      // Said once: the focus the reload's spinner gives back finds the panel
      // silent.
      QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
      QCOMPARE(window->centralWidget()->accessibleName(), QString());
    } else {
      QTest::qWait(3 * SelfServiceForm::kReloadMs);
      QCOMPARE(fake_engine::CallsTo("Lib_SSCertificateList").size(), loadsBefore);
    }
  }

  // This device's credential revoked at position 1 (of Net 0, Net 1, Net 2)
  // while another process changed the store: Net 1 is marked wherever it now
  // stands, or not at all once it is no longer stored; the revocation's own
  // outcome shows as ever, and the list is never said to have changed. Of
  // two profiles alike to the window, the one at position 1 is marked.
  void revokedMarkAfterTheListChanged_data() {
    QTest::addColumn<QStringList>("before");  // the store as the list showed it
    QTest::addColumn<QStringList>("stored");  // the store once changed
    QTest::addColumn<QString>("reenrolled");
    QTest::addColumn<bool>("revoked");
    QTest::addColumn<int>("markedAt");  // -1: no mark
    const QStringList net012 = {"Net 0", "Net 1", "Net 2"};
    QTest::newRow("list unchanged") << net012 << net012 << "" << true << 1;
    QTest::newRow("an earlier profile deleted") << net012 << QStringList{"Net 1", "Net 2"} << "" << true << 0;
    QTest::newRow("a later profile deleted") << net012 << QStringList{"Net 0", "Net 1"} << "" << true << 1;
    QTest::newRow("a profile added") << net012 << QStringList{"Net 0", "Net 1", "Net 2", "Net 3"} << "" << true
                                     << 1;
    QTest::newRow("its profile deleted") << net012 << QStringList{"Net 0", "Net 2"} << "" << true << -1;
    QTest::newRow("its position gone") << net012 << QStringList{"Net 0"} << "" << true << -1;
    QTest::newRow("its profile enrolled again") << net012 << net012 << "Net 1" << true << -1;
    QTest::newRow("revocation refused, an earlier profile deleted")
        << net012 << QStringList{"Net 1", "Net 2"} << "" << false << -1;
    const QStringList alike = {"Net 1", "Net 1", "Net 2"};
    QTest::newRow("two alike, the later one chosen") << alike << alike << "" << true << 1;
  }

  void revokedMarkAfterTheListChanged() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, stored);
    QFETCH(QString, reenrolled);
    QFETCH(bool, revoked);
    QFETCH(int, markedAt);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileList", ProfileListOf(before));
    ProfileList(window)->reloadNow();
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}, {"a", false}}));
    fake_engine::SetText("Lib_RevokeCertificate", revoked ? kSucceeded : kFailed);
    fake_engine::SetNumber("Lib_RevokeCurrentProfile", 1);
    QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    QVERIFY(!credentials->cards().isEmpty());
    SelfServiceItemForm* mine = credentials->cards().first();
    QCOMPARE(mine->deviceIdentifier(), QStringLiteral("me"));
    mine->animateOptions(true);
    mine->findChild<QAbstractButton*>("pushButtonRevoke")->click();
    QVERIFY(window->findChild<QWidget*>("popupScreen2")->isVisible());

    // Written after the revocation's own check, while its call runs.
    HeldCall held("Lib_RevokeCertificate", [&] {
      fake_engine::SetText("Lib_ProfileList", ProfileListOf(stored, reenrolled));
      fake_engine::SetNumber("Lib_ProfileCount", stored.size());
    });
    OverlayButton(window, "popupScreen2", "pushButtonRevokeOK")->click();
    QVERIFY(held.entered());
    const auto revocations = fake_engine::CallsTo("Lib_RevokeCertificate");
    QCOMPARE(revocations.size(), size_t(1));
    QCOMPARE(revocations[0].arguments[0], std::string("1"));
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);

    const auto marks = fake_engine::CallsTo("Lib_RevokeCurrentProfile");
    QCOMPARE(marks.size(), size_t(markedAt >= 0 ? 1 : 0));
    QCOMPARE(CountLog("Revoked Current device certificate", 0), markedAt >= 0 ? 1 : 0);
    if (!revoked) {
      // As ever: both failure toasts, the credential list kept.
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
      QCOMPARE(WindowToastTexts(window, true), (QStringList{kRevokeFailedToast, kRevokeUnableToast}));
      QCOMPARE(ErrorLines(), QStringList{"Failed Revocation of certificate"});
      return;
    }
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("Revoked certificate. "));
    QCOMPARE(CountLog("Revoked certificate", 0), 1);
    QCOMPARE(WindowToastTexts(window, true), QStringList());
    if (markedAt >= 0) {
      QCOMPARE(marks[0].arguments, (std::vector<std::string>{std::to_string(markedAt), "true"}));
      QVERIFY(marks[0].thread == std::this_thread::get_id());
      // The position is taken from the list read right before the mark,
      // after the revocation.
      const QStringList operations = ProfileOperations();
      const int mark = operations.indexOf("Lib_RevokeCurrentProfile");
      QVERIFY(mark > operations.indexOf("Lib_RevokeCertificate") + 1);
      QCOMPARE(operations[mark - 1], QStringLiteral("Lib_ProfileList"));
      QCOMPARE(ErrorLines(), QStringList());
      // The list read again after the mark shows it.
      QTRY_VERIFY(ProfileOperations().lastIndexOf("Lib_ProfileList") > mark);
    } else {
      const QStringList errors = ErrorLines();
      QCOMPARE(errors.size(), 1);
      QVERIFY2(errors[0].startsWith(QStringLiteral("Revoked mark of profile 1 ")), qPrintable(errors[0]));
    }
    const auto shown = [window] {
      QStringList ssids;
      for (ProfileItemForm* card : ProfileList(window)->cards()) ssids << card->identity().ssid;
      return ssids;
    };
    // At once when the profile moved or went: no card stays at a shifted
    // position. Else the list's usual reload follows.
    if (markedAt != 1) QCOMPARE(shown(), stored);
    QTRY_COMPARE(shown(), stored);
  }

  // Another device's credential revoked at position 1 (of Net 0, Net 1,
  // Net 2) while another process changed the store: the credential list
  // reloads for Net 1 wherever it now stands, or, once Net 1 is no longer
  // stored, the profile list shows instead; the revocation's own outcome
  // shows as ever, and the list is never said to have changed.
  void credentialListAfterTheListChanged_data() {
    QTest::addColumn<QStringList>("stored");  // the store once changed
    QTest::addColumn<QString>("reenrolled");
    QTest::addColumn<int>("reloadedAt");  // -1: the profile list shown
    const QStringList net012 = {"Net 0", "Net 1", "Net 2"};
    QTest::newRow("list unchanged") << net012 << "" << 1;
    QTest::newRow("an earlier profile deleted") << QStringList{"Net 1", "Net 2"} << "" << 0;
    QTest::newRow("a later profile deleted") << QStringList{"Net 0", "Net 1"} << "" << 1;
    QTest::newRow("a profile added") << QStringList{"Net 0", "Net 1", "Net 2", "Net 3"} << "" << 1;
    QTest::newRow("its profile deleted") << QStringList{"Net 0", "Net 2"} << "" << -1;
    QTest::newRow("its position gone") << QStringList{"Net 0"} << "" << -1;
    QTest::newRow("its profile enrolled again") << net012 << "Net 1" << -1;
  }

  void credentialListAfterTheListChanged() {
    QFETCH(QStringList, stored);
    QFETCH(QString, reenrolled);
    QFETCH(int, reloadedAt);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}, {"a", false}}));
    fake_engine::SetText("Lib_RevokeCertificate", kSucceeded);
    QVERIFY(PressCardButton(window, 1, "pushButtonMore"));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    QCOMPARE(credentials->cards().size(), 2);
    SelfServiceItemForm* other = credentials->cards().last();
    QCOMPARE(other->deviceIdentifier(), QStringLiteral("a"));
    other->animateOptions(true);
    other->findChild<QAbstractButton*>("pushButtonRevoke")->click();
    QVERIFY(window->findChild<QWidget*>("popupScreen2")->isVisible());
    // The service's list once the credential is gone, to tell a reload.
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"me", true}}));
    const size_t loadsBefore = fake_engine::CallsTo("Lib_SSCertificateList").size();

    // Written after the revocation's own check, while its call runs.
    HeldCall held("Lib_RevokeCertificate", [&] {
      fake_engine::SetText("Lib_ProfileList", ProfileListOf(stored, reenrolled));
      fake_engine::SetNumber("Lib_ProfileCount", stored.size());
    });
    OverlayButton(window, "popupScreen2", "pushButtonRevokeOK")->click();
    QVERIFY(held.entered());
    const auto revocations = fake_engine::CallsTo("Lib_RevokeCertificate");
    QCOMPARE(revocations.size(), size_t(1));
    QCOMPARE(revocations[0].arguments, (std::vector<std::string>{"1", "a"}));
    QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("Revoked certificate. "));
    QCOMPARE(CountLog("Revoked certificate", 0), 1);
    QVERIFY(fake_engine::CallsTo("Lib_RevokeCurrentProfile").empty());

    if (reloadedAt >= 0) {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
      QTRY_COMPARE(fake_engine::CallsTo("Lib_SSCertificateList").size(), loadsBefore + 1);
      QTRY_VERIFY(!credentials->isRefreshPending());
      QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
      const auto loads = fake_engine::CallsTo("Lib_SSCertificateList");
      QCOMPARE(loads.back().arguments[0], std::to_string(reloadedAt));
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
      QCOMPARE(credentials->cards().size(), 1);
      // A further action on this list names the profile where it stands.
      QCOMPARE(credentials->chosenProfile().index, reloadedAt);
      QCOMPARE(credentials->chosenProfile().ssid, QStringLiteral("Net 1"));
      QCOMPARE(ErrorLines(), QStringList());
    } else {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
      const QStringList errors = ErrorLines();
      QCOMPARE(errors.size(), 1);
      QVERIFY2(errors[0].startsWith(QStringLiteral("Credential list of profile 1 ")), qPrintable(errors[0]));
      // Reloaded at once: the cards name the stored profiles.
      QStringList shown;
      for (ProfileItemForm* card : ProfileList(window)->cards()) shown << card->identity().ssid;
      QCOMPARE(shown, stored);
      // No reload of a list no longer on view.
      QTest::qWait(3 * SelfServiceForm::kReloadMs);
      QCOMPARE(fake_engine::CallsTo("Lib_SSCertificateList").size(), loadsBefore);
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    }
    QCOMPARE(WindowToastTexts(window, true), QStringList());
  }

  // Retry after a failed refresh repeats that refresh, for the same profile,
  // while the list shown by Retry wants to reload; held 1 s, nothing overlaps.
  void retryRepeatsTheFailedRefresh_data() {
    QTest::addColumn<int>("secondCode");
    QTest::newRow("then succeeds") << 100;
    QTest::newRow("fails again") << -39;
  }

  void retryRepeatsTheFailedRefresh() {
    QFETCH(int, secondCode);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kFailed);
    fake_engine::SetProgress(-69);
    QVERIFY(PressCardButton(window, 2, "pushButtonRefresh"));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
    // Whatever the list now calls selected, Retry refreshes profile 2 again.
    ProfileList(window)->on_ProfileSelected(0);

    const bool succeeds = secondCode == 100;
    fake_engine::SetText("Lib_ProfileAddStatusDetail", succeeds ? kSucceeded : kFailed);
    fake_engine::SetProgress(secondCode);
    size_t listsDuring = 0;
    HeldCall held("Lib_ProfileRefresh", [&] {
      listsDuring = fake_engine::CallsTo("Lib_ProfileList").size();
      QTest::qWait(1000);
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileList").size(), listsDuring);
    });
    const size_t listsBefore = fake_engine::CallsTo("Lib_ProfileList").size();
    window->findChild<QWidget*>("tabProcessingScreen")
        ->findChild<QAbstractButton*>("pushButtonProcessingRetry")
        ->click();
    QVERIFY(held.entered());
    // One read: the check that profile 2 is still the one stored there.
    QCOMPARE(listsDuring, listsBefore + 1);
    const auto refreshes = fake_engine::CallsTo("Lib_ProfileRefresh");
    QCOMPARE(refreshes.size(), size_t(2));
    QCOMPARE(refreshes[1].arguments, std::vector<std::string>{"2"});
    QCOMPARE(window->currentScreen(), succeeds ? int(MainWindow::ScreenProfiles) : int(MainWindow::ScreenProcessing));
    QCOMPARE(WindowToastTexts(window, true), succeeds ? QStringList{kReconnect} : QStringList());
    if (succeeds) QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > listsBefore);
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").size(), size_t(0));
  }

  // A link handed over while an add runs shows once the add has ended; then
  // Set up starts the next add, or Don't set it up leads to a list whose
  // Refresh works. Nothing overlaps the add.
  void linkDuringAnAdd_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Set up") << "pushButtonAdd";
    QTest::newRow("Don't set it up, then Refresh") << "pushButtonDontAdd";
  }

  void linkDuringAnAdd() {
    QFETCH(QString, answer);
    const QString params = mDir.filePath("params");
    MainWindow* window = ListWindowWatching(params);
    QVERIFY(window);
    QAbstractButton* setUp =
        window->findChild<QWidget*>("tabInitialScreen")->findChild<QAbstractButton*>("pushButtonAdd");
    QVERIFY(WriteFile(params, kLink));
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    setUp->click();
    QCOMPARE(window->busyState(), MainWindow::BusyState::Adding);
    fake_engine::SetProgress(40);

    QVERIFY(WriteFile(params, kSecondLink));
    QTRY_VERIFY(window->hasPendingLink());
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    // The add's success step comes first, its five seconds cut short here.
    QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
    QTimer* successStep = window->findChild<QTimer*>(QStringLiteral("addSuccessTimer"));
    QVERIFY(successStep && successStep->isActive());
    successStep->start(0);
    QTRY_COMPARE(window->provisioningUrl(), QString(kSecondLink));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(window->busyState(), MainWindow::BusyState::Idle);

    const QByteArray name = answer.toLatin1();
    window->findChild<QWidget*>("tabInitialScreen")->findChild<QAbstractButton*>(name.constData())->click();
    if (answer == "pushButtonAdd") {
      const auto adds = fake_engine::CallsTo("Lib_ProfileAddAsync");
      QCOMPARE(adds.size(), size_t(2));
      QCOMPARE(adds[1].arguments, std::vector<std::string>{kSecondLink});
      fake_engine::SetProgress(-9);
      QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
    } else {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
      QVERIFY(PressCardButton(window, 1, "pushButtonRefresh"));
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileRefresh").size(), size_t(1));
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync").size(), size_t(1));
    }
  }

  // After an add the list shows the new profile's card, wherever it stands
  // (appended at the end, or in the place of the profile it replaced), and
  // clear of the reconnect toast, also where the list is too short to scroll
  // it that far.
  void addRevealsTheNewCard_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("added");
    QTest::newRow("appended") << 11 << 10;
    QTest::newRow("replaced in the middle") << 10 << 6;
    QTest::newRow("appended to a list that barely scrolls") << 7 << 6;
    QTest::newRow("appended to a list that does not scroll") << 5 << 4;
    QTest::newRow("the first") << 10 << 0;
  }

  void addRevealsTheNewCard() {
    QFETCH(int, count);
    QFETCH(int, added);
    const QString params = mDir.filePath("params");
    QVERIFY(WriteFile(params, ""));
    fake_engine::SetText("Lib_GetParamsFilePath", params.toStdString());
    MainWindow* window = ListWindow(10);
    QVERIFY(window);
    auto* area = ProfileList(window)->findChild<QScrollArea*>("scrollArea");
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    area->verticalScrollBar()->setValue(0);
    QVERIFY(WriteFile(params, kLink));
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    window->findChild<QWidget*>("tabInitialScreen")->findChild<QAbstractButton*>("pushButtonAdd")->click();
    fake_engine::SetText("Lib_ProfileList", ProfileList(count, -1, added));
    fake_engine::SetNumber("Lib_ProfileCount", count);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
    window->findChild<QTimer*>(QStringLiteral("addSuccessTimer"))->start(0);
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    const size_t shownLoads = fake_engine::CallsTo("Lib_ProfileList").size();
    auto inView = [&] {
      if (fake_engine::CallsTo("Lib_ProfileList").size() <= shownLoads) return false;  // the show's load to come
      ProfileItemForm* card = Card(window, added);
      if (!card || !card->isVisible() || ProfileList(window)->cards().size() != count) return false;
      const QRect r(card->mapTo(area->viewport(), QPoint()), card->size());
      return area->viewport()->rect().contains(r);
    };
    QTRY_VERIFY(inView());
    const QList<QLabel*> toasts = WindowToasts(window, true);
    QCOMPARE(toasts.size(), 1);
    ProfileItemForm* card = Card(window, added);
    const QRect cardPlace(card->mapTo(window, QPoint()), card->size());
    QVERIFY2(!cardPlace.intersects(toasts.first()->geometry()),
             qPrintable(QStringLiteral("card %1,%2 %3x%4 under the toast at %5")
                            .arg(cardPlace.x()).arg(cardPlace.y()).arg(cardPlace.width()).arg(cardPlace.height())
                            .arg(toasts.first()->y())));
    // Only once: a later reload keeps the place the person scrolls to.
    area->verticalScrollBar()->setValue(0);
    const size_t loads = fake_engine::CallsTo("Lib_ProfileList").size();
    ProfileList(window)->startRefreshTimer();
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > loads);
    QTest::qWait(50);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
  }

  // Closing the program during a held refresh hides the window and keeps the
  // instance lock; the program ends once the refresh has returned.
  void closeDuringHeldRefresh() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--close-during-refresh"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList report = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(report, (QStringList{"closed 0 hidden 1 stopped 0", "refresh returned, entered 1", "Lib_ProfileRefresh",
                                  "closed line", "Lib_StopInstance", "status 0"}));
  }

  // Refresh pressed before the list's first reload has run: the reload waits
  // for the refresh instead of reading the engine's list meanwhile.
  void refreshRightAfterTheListAppears() {
    MainWindow* window = ListWindow(2);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    ProfileList(window)->startRefreshTimer();  // as a show of the list does
    const size_t listsBefore = fake_engine::CallsTo("Lib_ProfileList").size();
    size_t listsAtCall = 0;
    size_t listsAfterWait = 0;
    HeldCall held("Lib_ProfileRefresh", [&] {
      listsAtCall = fake_engine::CallsTo("Lib_ProfileList").size();
      QTest::qWait(3 * ProfileScreenForm::kReloadMs);
      listsAfterWait = fake_engine::CallsTo("Lib_ProfileList").size();
    });
    QVERIFY(PressCardButton(window, 0, "pushButtonRefresh"));
    QVERIFY(held.entered());
    // One read before the call: the check that profile 0 is still stored there.
    QCOMPARE(listsAtCall, listsBefore + 1);
    QCOMPARE(listsAfterWait, listsAtCall);
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > listsAtCall);
  }

  // Both lists' reload timers fire while each held call runs; none reaches
  // the engine before the call has returned.
  void reloadTimersDuringEveryHeldCall_data() {
    QTest::addColumn<QString>("function");
    QTest::newRow("refresh") << "Lib_ProfileRefresh";
    QTest::newRow("delete") << "Lib_ProfileDelete";
    QTest::newRow("revoke") << "Lib_RevokeCertificate";
    QTest::newRow("credential list") << "Lib_SSCertificateList";
  }

  void reloadTimersDuringEveryHeldCall() {
    QFETCH(QString, function);
    MainWindow* window = ListWindow(2);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileDelete", kSucceeded);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetText("Lib_SSCertificateList", Credentials({{"a", false}, {"me", true}}));
    fake_engine::SetProgress(100);
    const std::string name = function.toStdString();
    auto* credentials = window->findChild<SelfServiceForm*>("tabSelfServiceScreen");
    size_t listsBefore = 0;
    HeldCall held(name.c_str(), [&] {
      listsBefore = fake_engine::CallsTo("Lib_ProfileList").size();
      ProfileList(window)->startRefreshTimer();
      credentials->startRefreshTimer();
      QTest::qWait(3 * ProfileScreenForm::kReloadMs);
    });
    if (function == "Lib_ProfileRefresh") {
      QVERIFY(PressCardButton(window, 0, "pushButtonRefresh"));
    } else if (function == "Lib_ProfileDelete") {
      QVERIFY(PressCardButton(window, 0, "pushButtonDelete"));
      OverlayButton(window, "popupScreen", "pushButtonDeleteOK")->click();
    } else if (function == "Lib_SSCertificateList") {
      QVERIFY(PressCardButton(window, 0, "pushButtonMore"));
    } else {
      QVERIFY(PressCardButton(window, 0, "pushButtonMore"));
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenSelfService));
      QMetaObject::invokeMethod(window, "pushButtonRevokeClicked");
      OverlayButton(window, "popupScreen2", "pushButtonRevokeOK")->click();
    }
    QVERIFY(held.entered());
    QCOMPARE(fake_engine::CallsTo(name).size(), size_t(1));
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > listsBefore);
  }

  // A link handed over during a held delete waits for its end; then the
  // consent screen shows: Set up starts its add, and declining it leaves a
  // list whose Refresh works.
  void linkDuringHeldDelete_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Set up") << "pushButtonAdd";
    QTest::newRow("Don't set it up, then Refresh") << "pushButtonDontAdd";
  }

  void linkDuringHeldDelete() {
    QFETCH(QString, answer);
    const QString params = mDir.filePath("params");
    MainWindow* window = ListWindowWatching(params);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileDelete", kSucceeded);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    HeldCall held("Lib_ProfileDelete", [&] {
      QVERIFY(WriteFile(params, kLink));
      QTRY_VERIFY(window->hasPendingLink());
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    });
    QVERIFY(PressCardButton(window, 0, "pushButtonDelete"));
    OverlayButton(window, "popupScreen", "pushButtonDeleteOK")->click();
    QVERIFY(held.entered());
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(window->provisioningUrl(), QString(kLink));

    const QByteArray name = answer.toLatin1();
    window->findChild<QWidget*>("tabInitialScreen")->findChild<QAbstractButton*>(name.constData())->click();
    if (answer == "pushButtonAdd") {
      const auto adds = fake_engine::CallsTo("Lib_ProfileAddAsync");
      QCOMPARE(adds.size(), size_t(1));
      QCOMPARE(adds[0].arguments, std::vector<std::string>{kLink});
      fake_engine::SetProgress(-9);
      QTRY_COMPARE(window->busyState(), MainWindow::BusyState::Idle);
      return;
    }
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    fake_engine::SetNumber("Lib_ProfileCount", 2);
    QVERIFY(PressCardButton(window, 0, "pushButtonRefresh"));
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileRefresh").size(), size_t(1));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
  }

  // A later start that hands its link over while the window is still being
  // built, before it watches the params file: the link is not lost.
  void linkHandedOverBeforeTheWatch() {
    const QString params = mDir.filePath("params");
    QVERIFY(WriteFile(params, kLink));
    fake_engine::SetText("Lib_GetParamsFilePath", params.toStdString());
    StoreProfiles(2);
    mWindow = std::make_unique<MainWindow>();
    MainWindow* window = mWindow.get();
    QVERIFY(ShowActive(window));
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(window->provisioningUrl(), QString(kLink));
    QFile file(params);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray());
  }

  // A link handed over by a later start shows its consent screen without
  // the toast the screen before it still showed.
  void linkLeavesNoToastOfTheScreenBefore_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("reconnect toast of a refresh") << "refresh";
    QTest::newRow("toast of a More that did not load") << "More";
  }

  void linkLeavesNoToastOfTheScreenBefore() {
    QFETCH(QString, before);
    const QString params = mDir.filePath("params");
    MainWindow* window = ListWindowWatching(params);
    QVERIFY(window);
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    fake_engine::SetText("Lib_SSCertificateList", "");
    QVERIFY(PressCardButton(window, 0, before == "refresh" ? "pushButtonRefresh" : "pushButtonMore"));
    QCOMPARE(WindowToastTexts(window, true), QStringList{before == "refresh" ? kReconnect : kNoCredentialsToast});
    QVERIFY(WriteFile(params, kLink));
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    QCOMPARE(WindowToastTexts(window, true), QStringList());
  }

  // A link taken over while the delete panel is open answers it Cancel: the
  // panel does not stay above the consent screen.
  void linkClosesAnOpenConfirmation() {
    const QString params = mDir.filePath("params");
    MainWindow* window = ListWindowWatching(params);
    QVERIFY(window);
    QVERIFY(PressCardButton(window, 0, "pushButtonDelete"));
    QWidget* overlay = window->findChild<QWidget*>("popupScreen");
    QVERIFY(overlay->isVisible());
    QVERIFY(WriteFile(params, kLink));
    QTRY_COMPARE(window->currentScreen(), int(MainWindow::ScreenInitial));
    QVERIFY(!overlay->isVisible());
    QCOMPARE(ProfileList(window)->focusPolicy(), Qt::StrongFocus);
    QVERIFY(fake_engine::CallsTo("Lib_ProfileDelete").empty());
  }
};

int main(int argc, char** argv) {
  if (argc >= 2 && qstrcmp(argv[1], "--close-during-refresh") == 0) return CloseDuringRefreshChild(argv[0]);
  QApplication app(argc, argv);
  ProfileFlowsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "profile_flows_test.moc"
