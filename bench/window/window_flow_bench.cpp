// How steady the window stays while the engine works: a 10 ms timer on the
// window's thread records the longest gap between two of its ticks while each
// engine call of the window runs (add, refresh, credential list, revoke,
// delete) and while the credential list shows 1,000 and 4,000 credentials
// (the fetch and the cards built from it), against the real engine and its local peers (test service, local
// network service stand-in, NetworkManager mock). Also the add's time from
// the Set up click to the full ring (the poll's final code).
//
// Usage: window_flow_bench [rounds]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "figures.h"
#include "mainwindow.h"
#include "palvine.h"
#include "profileitemform.h"
#include "selfserviceitemform.h"
#include "tests/support/provisioning_world.h"

namespace {

constexpr char kOtherDevice[] = "other-phone";

std::string Scenario() {
  return R"({"certificates":{"json":{"certificates":[)"
         R"({"device_identifier":"this-laptop","device_description":"This laptop","valid_from":"2025-01-01T00:00:00Z",)"
         R"("valid_to":"2030-01-01T00:00:00Z","revoked_at":"0001-01-01T00:00:00Z","current_device":true},)"
         R"({"device_identifier":"other-phone","device_description":"Phone","valid_from":"2025-01-01T00:00:00Z",)"
         R"("valid_to":"2030-01-01T00:00:00Z","revoked_at":"0001-01-01T00:00:00Z","current_device":false}]}}})";
}

// `count` credentials of other devices, one expiry an hour apart.
std::string ManyCredentials(int count) {
  const QDateTime first(QDate(2029, 1, 1), QTime(0, 0), Qt::UTC);
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    list += QStringLiteral(R"({"device_identifier":"device-%1","device_description":"Device %1",)"
                           R"("valid_from":"2025-01-01T00:00:00Z","valid_to":"%2",)"
                           R"("revoked_at":"0001-01-01T00:00:00Z","current_device":false})")
                .arg(i)
                .arg(first.addSecs(3600 * i).toString(Qt::ISODate))
                .toStdString();
  }
  return R"({"certificates":{"json":{"certificates":[)" + list + "]}}}";
}

constexpr int kLongLists[] = {1000, 4000};

std::string LongListRow(int count) { return "credential list of " + std::to_string(count); }

// The longest gap between two ticks of a 10 ms timer since the last Take().
class TickWatch {
 public:
  TickWatch() {
    mTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      const qint64 now = mClock.nsecsElapsed();
      if (mLast >= 0) mLongest = std::max(mLongest, now - mLast);
      mLast = now;
    });
    mClock.start();
    mTimer.start(10);
  }
  void Start() {
    mLast = mClock.nsecsElapsed();
    mLongest = 0;
  }
  double TakeMs() {
    // The gap still open counts too.
    const qint64 now = mClock.nsecsElapsed();
    mLongest = std::max(mLongest, now - mLast);
    return mLongest / 1e6;
  }

 private:
  QTimer mTimer;
  QElapsedTimer mClock;
  qint64 mLast = -1;
  qint64 mLongest = 0;
};

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Serves the window's events for `ms`.
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Invoke(QObject* target, const char* slot) { QMetaObject::invokeMethod(target, slot, Qt::DirectConnection); }

// The first profile's card, as the list shows it (a reloaded list's old
// cards stay, hidden and cut off from the window, until deleted).
ProfileItemForm* FirstCard(MainWindow* window) {
  for (auto* card : window->findChildren<ProfileItemForm*>()) {
    if (card->profileIndex() == 0 && card->isVisible()) return card;
  }
  return nullptr;
}

// The first profile's card once the list shows it again; null after 10 s.
ProfileItemForm* ListedCard(MainWindow* window) {
  WaitFor([window] { return window->currentScreen() == MainWindow::ScreenProfiles && FirstCard(window); }, 10000);
  return FirstCard(window);
}

SelfServiceItemForm* CredentialCard(MainWindow* window, const QString& identifier) {
  for (auto* card : window->findChildren<SelfServiceItemForm*>()) {
    if (card->deviceIdentifier() == identifier) return card;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  palvine::test::ProvisioningWorld world(palvine::test::ProvisioningWorld::Options{Scenario()});
  const std::string link = world.Link();
  std::vector<char*> arguments{argv[0], const_cast<char*>(link.c_str()), nullptr};
  int count = 2;
  QApplication application(count, arguments.data());
  Q_INIT_RESOURCE(palvine_ui);
  const std::string dataFolder = world.Home() + "/.selvo-palvine";
  if (!Lib_LogInit("ui", dataFolder.c_str())) return 1;

  TickWatch ticks;
  std::map<std::string, std::vector<double>> gaps;
  std::vector<double> addMs;
  bool ok = true;
  auto fail = [&ok](const char* what) {
    std::fprintf(stderr, "round failed at %s\n", what);
    ok = false;
  };
  for (int round = 0; round < rounds && ok; ++round) {
    auto window = std::make_unique<MainWindow>();
    window->show();
    MainWindow* w = window.get();
    auto idle = [w] { return w->busyState() == MainWindow::BusyState::Idle; };
    QElapsedTimer clock;

    ticks.Start();
    clock.start();
    Invoke(w, "on_pushButtonAdd_clicked");
    if (!WaitFor(idle)) fail("add");
    addMs.push_back(clock.nsecsElapsed() / 1e6);
    gaps["add"].push_back(ticks.TakeMs());
    // The list follows the add's success 5 s later; the benchmark does not wait.
    if (auto* success = w->findChild<QTimer*>(QStringLiteral("addSuccessTimer")); success && success->isActive()) {
      success->stop();
      Invoke(w, "on_AddProfileSuccess");
    }

    // A card's option buttons: the card names its profile, then acts.
    ProfileItemForm* card = ListedCard(w);
    if (!card) {
      fail("the new card");
      break;
    }
    emit card->on_ProfileSelected(0);
    ticks.Start();
    emit card->pushButtonRefreshClicked();
    if (!WaitFor(idle)) fail("refresh");
    gaps["refresh"].push_back(ticks.TakeMs());

    card = ListedCard(w);
    if (!card) {
      fail("the refreshed card");
      break;
    }
    emit card->on_ProfileSelected(0);
    ticks.Start();
    emit card->pushButtonMoreClicked();
    if (!WaitFor([w, idle] { return idle() && w->currentScreen() == MainWindow::ScreenSelfService; })) {
      fail("credential list");
    }
    gaps["credential list"].push_back(ticks.TakeMs());

    SelfServiceItemForm* other = CredentialCard(w, QString::fromLatin1(kOtherDevice));
    if (!other) {
      fail("the other device's card");
      break;
    }
    emit other->on_ProfileSelected(other->deviceIdentifier());
    emit other->pushButtonRevokeClicked();
    ticks.Start();
    Invoke(w, "on_pushButtonRevokeOK_clicked");
    if (!WaitFor(idle)) fail("revoke");
    gaps["revoke"].push_back(ticks.TakeMs());

    Invoke(w, "on_pushButtonBack2_clicked");
    card = ListedCard(w);
    if (!card) {
      fail("the card after the revocation");
      break;
    }

    for (const int count : kLongLists) {
      world.service().SetScenario(ManyCredentials(count));
      emit card->on_ProfileSelected(0);
      ticks.Start();
      emit card->pushButtonMoreClicked();
      if (!WaitFor([w, idle] { return idle() && w->currentScreen() == MainWindow::ScreenSelfService; })) {
        fail("long credential list");
      }
      // The turns after the build (the cards' polish, the first paint) are
      // part of the wait a person sees.
      Settle(300);
      gaps[LongListRow(count)].push_back(ticks.TakeMs());
      if (!CredentialCard(w, QStringLiteral("device-%1").arg(count - 1))) fail("the long list's last card");
      ticks.Start();
      Invoke(w, "on_pushButtonBack2_clicked");
      // The cards go on the next event-loop turn, as they would in the
      // application's loop, not inside a later engine call's nested one.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      Settle(300);
      gaps["Back from " + LongListRow(count)].push_back(ticks.TakeMs());
      card = ListedCard(w);
      if (!card) {
        fail("the card after a long list");
        break;
      }
    }
    world.service().SetScenario(Scenario());
    if (!ok) break;
    emit card->on_ProfileSelected(0);
    emit card->pushButtonDeleteClicked();
    ticks.Start();
    Invoke(w, "on_pushButtonDeleteOK_clicked");
    if (!WaitFor(idle)) fail("delete");
    gaps["delete"].push_back(ticks.TakeMs());
    if (Lib_ProfileCount() != 0) fail("the profile was not deleted");
    window.reset();
  }
  PrintFigures("Set up click to the full ring", addMs, "ms");
  std::vector<std::string> rows{"add", "refresh", "credential list", "revoke", "delete"};
  for (const int count : kLongLists) rows.push_back(LongListRow(count));
  for (const int count : kLongLists) rows.push_back("Back from " + LongListRow(count));
  for (const std::string& op : rows) PrintFigures(("longest tick gap during " + op).c_str(), gaps[op], "ms");
  Lib_LogClose();
  return ok ? 0 : 1;
}
