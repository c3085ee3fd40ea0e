// The window's operations on a stored profile: refresh, delete with its
// confirmation, More, and what never overlaps (the fake engine fails the test
// on any two profile operations at once).
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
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

constexpr char kLink[] = "selvodp://provision?data=eyJ0b2tlbiI6ImEiLCJjb25maWdfZW5kcG9pbnQiOiJiIn0";
constexpr char kSecondLink[] = "selvodp://provision?data=eyJ0b2tlbiI6ImIiLCJjb25maWdfZW5kcG9pbnQiOiJjIn0";
constexpr char kSucceeded[] = "{\n \"result\": true,\n \"detail\": \"7. Saving the profile data ..Done\\n\",\n \"error\": null\n}";
constexpr char kFailed[] = "{\n \"result\": false,\n \"detail\": \"5. Creating certificate ..Failed\\n\",\n \"error\": {}\n}";
constexpr char kReconnect[] =
    "Your device will try to reconnect to the internet using one of the installed network profile.\n\nYou may exit "
    "the app.";
constexpr char kDeleteFailedToast[] = "Unable to delete the network profile. Please try again later.";
constexpr char kNoCredentialsToast[] = "Unable to retrieve the network credentials. Please try again later.";
constexpr char kRevokeFailedToast[] = "Failed to revoke the certificate. Please try again later.";
constexpr char kRevokeUnableToast[] = "Unable to revoke the network credential. Please try again later.";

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
// revoked.
std::string ProfileList(int count, int revoked = -1) {
  std::string profiles;
  for (int i = 0; i < count; ++i) {
    if (i > 0) profiles += ", ";
    profiles += "{\"index\": " + std::to_string(i) + ", \"organization\": \"Acme\", \"friendlyname\": \"Net " +
                std::to_string(i) + "\", \"ssid\": \"Net " + std::to_string(i) +
                "\", \"updated\": 1749981600, \"expires\": 1785920400, \"isexpired\": false, "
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

QList<QLabel*> Toasts(MainWindow* window) {
  QList<QLabel*> toasts;
  for (QObject* child : window->children()) {
    auto* label = qobject_cast<QLabel*>(child);
    if (label && label->objectName() == QLatin1String("toast") && label->isVisible()) toasts << label;
  }
  return toasts;
}

QStringList ToastTexts(MainWindow* window) {
  QStringList texts;
  for (QLabel* toast : Toasts(window)) texts << toast->text();
  return texts;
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

    const size_t listsBefore = fake_engine::CallsTo("Lib_ProfileList").size();
    if (refreshed) {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
      QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("profile refreshed. "));
      // The toast, raised after the name, holds the focus.
      QCOMPARE(ToastTexts(window), QStringList{kReconnect});
      QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("toast"));
      QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > listsBefore);
    } else {
      QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProcessing));
      QVERIFY(window->findChild<QWidget*>("pushButtonProcessingRetry")->isVisible());
      QVERIFY(window->findChild<QWidget*>("pushButtonCancel")->isVisible());
      QCOMPARE(ToastTexts(window), QStringList());
    }
    QCOMPARE(ErrorLines(), QStringList());
  }

  // A refresh or delete of a position the engine no longer holds starts no
  // engine operation and reloads the list.
  void staleIndexOnlyReloads_data() {
    QTest::addColumn<QString>("flow");
    QTest::addColumn<int>("stored");
    QTest::newRow("refresh, profile removed meanwhile") << "refresh" << 2;
    QTest::newRow("refresh, no profile left") << "refresh" << 0;
    QTest::newRow("delete, profile removed meanwhile") << "delete" << 2;
    QTest::newRow("delete, no profile left") << "delete" << 0;
  }

  void staleIndexOnlyReloads() {
    QFETCH(QString, flow);
    QFETCH(int, stored);
    MainWindow* window = ListWindow(3);
    QVERIFY(window);
    // Another process of the same user changed the store.
    fake_engine::SetNumber("Lib_ProfileCount", stored);
    fake_engine::SetText("Lib_ProfileList", ProfileList(stored));
    const size_t listsBefore = fake_engine::CallsTo("Lib_ProfileList").size();
    if (flow == "refresh") {
      QVERIFY(PressCardButton(window, 2, "pushButtonRefresh"));
    } else {
      QVERIFY(PressCardButton(window, 2, "pushButtonDelete"));
      OverlayButton(window, "popupScreen", "pushButtonDeleteOK")->click();
      QVERIFY(!window->findChild<QWidget*>("popupScreen")->isVisible());
    }
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileRefresh").size(), size_t(0));
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileDelete").size(), size_t(0));
    QCOMPARE(window->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(ErrorLines().size(), 1);
    QVERIFY2(ErrorLines()[0].contains(QStringLiteral("of profile 2")), qPrintable(ErrorLines()[0]));
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > listsBefore);
    if (stored > 0) {
      QCOMPARE(ProfileList(window)->cards().size(), stored);
    } else {
      QVERIFY(ProfileList(window)->findChild<QWidget*>("widgetNoProfiles")->isVisible());
    }
    QCOMPARE(ToastTexts(window), QStringList());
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
      QCOMPARE(ToastTexts(window), QStringList());
      // Reloaded at once: no card with the old positions stays clickable.
      QCOMPARE(operations.mid(at + 1), QStringList{"Lib_ProfileList"});
      QCOMPARE(list->cards().size(), 2);
      for (ProfileItemForm* card : list->cards()) {
        QCOMPARE(card->findChild<QWidget*>("pushButtonRefresh")->focusPolicy(), Qt::StrongFocus);
      }
    } else {
      QCOMPARE(window->centralWidget()->accessibleName(), QStringLiteral("Failed to delete profile. "));
      QCOMPARE(ErrorLines(), QStringList{"Failed Delete of profile"});
      QCOMPARE(ToastTexts(window), QStringList{kDeleteFailedToast});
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
    std::thread watchdog([&] {
      for (int i = 0; i < 1800 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!done) {
        std::fprintf(stderr, "the deletes hang\n");
        std::abort();
      }
    });
    // The engine keeps answering that one profile is stored, while its list
    // shows none: each reload costs no card.
    ProfileList(window)->on_ProfileSelected(0);
    fake_engine::SetText("Lib_ProfileList", ProfileList(0));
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
    QCOMPARE(ToastTexts(window), QStringList{kNoCredentialsToast});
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
    QCOMPARE(ToastTexts(window), QStringList());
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
    QCOMPARE(ToastTexts(window), toasts);
    if (!toasts.isEmpty()) QCOMPARE(QApplication::focusWidget(), Toasts(window).last());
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
    } else {
      QTest::qWait(3 * SelfServiceForm::kReloadMs);
      QCOMPARE(fake_engine::CallsTo("Lib_SSCertificateList").size(), loadsBefore);
    }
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
    QCOMPARE(listsDuring, listsBefore);
    const auto refreshes = fake_engine::CallsTo("Lib_ProfileRefresh");
    QCOMPARE(refreshes.size(), size_t(2));
    QCOMPARE(refreshes[1].arguments, std::vector<std::string>{"2"});
    QCOMPARE(window->currentScreen(), succeeds ? int(MainWindow::ScreenProfiles) : int(MainWindow::ScreenProcessing));
    QCOMPARE(ToastTexts(window), succeeds ? QStringList{kReconnect} : QStringList());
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
    HeldCall held("Lib_ProfileRefresh", [&] {
      QTest::qWait(3 * ProfileScreenForm::kReloadMs);
      QCOMPARE(fake_engine::CallsTo("Lib_ProfileList").size(), listsBefore);
    });
    QVERIFY(PressCardButton(window, 0, "pushButtonRefresh"));
    QVERIFY(held.entered());
    QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > listsBefore);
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
