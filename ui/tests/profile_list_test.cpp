// The profile list screen: reading the engine's list, the reload timer and
// its wait for an idle window, the selection across cards and reloads, the
// cards' actions reaching the window with the right profile, keyboard focus
// and the header buttons.
#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QEventLoop>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>

#include "cardslider.h"
#include "fake_engine.h"
#include "iconbutton.h"
#include "noprofilesform.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "ui_test_support.h"

namespace {

std::string Card(int index, const char* ssid, bool revoked = false) {
  return QStringLiteral(R"({"index": %1, "organization": "Acme", "friendlyname": "%2", "ssid": "%2",
      "updated": 1749981600, "expires": 1785920400, "isexpired": false, "isauthfailed": false, "isrevoked": %3})")
      .arg(index)
      .arg(QLatin1String(ssid))
      .arg(revoked ? "true" : "false")
      .toStdString();
}

std::string List(int count, const std::string& profiles) {
  return "{\n  \"count\": " + std::to_string(count) + ",\n  \"profiles\": " + profiles + "\n}";
}

const std::string kThree = List(3, "[" + Card(0, "alpha") + "," + Card(1, "beta") + "," + Card(2, "gamma", true) + "]");

size_t Loads() { return fake_engine::CallsTo("Lib_ProfileList").size(); }

// The window's busy state as the test sets it, counting how often the screen
// asks for it.
struct BusySwitch {
  bool busy = false;
  int asked = 0;
  std::function<bool()> check() {
    return [this] {
      ++asked;
      return busy;
    };
  }
};

// Stands in for the main window: the cards' signals arrive here by
// signature; each records which profile the screen had selected then.
class WindowStandIn : public QMainWindow {
  Q_OBJECT

 public:
  ProfileScreenForm* screen = nullptr;
  QStringList actions;
  std::function<void()> onDelete;

 public slots:
  void pushButtonRefreshClicked() { record("refresh"); }
  void pushButtonDeleteClicked() {
    record("delete");
    if (onDelete) onDelete();
  }
  void pushButtonMoreClicked() { record("more"); }

 private:
  void record(const char* what) {
    actions << QStringLiteral("%1 %2 %3").arg(what).arg(screen->selectedProfileIndex()).arg(screen->selectedProfileSsid());
  }
};

// Binds the header buttons by name, as the main window does.
class HeaderHost : public QWidget {
  Q_OBJECT

 public:
  HeaderHost() {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new ProfileScreenForm(this));
    QMetaObject::connectSlotsByName(this);
  }
  int logs = 0;
  int about = 0;

 private slots:
  void on_pushButtonsendLogs_clicked() { ++logs; }
  void on_pushButtonAbout_clicked() { ++about; }
};

IconButton* Button(ProfileItemForm* card, const char* name) { return card->findChild<IconButton*>(name); }

}  // namespace

class ProfileListTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowStandIn> mWindow;

  // The screen as the main window holds it, loaded from `list` at construction.
  ProfileScreenForm* Screen(const std::string& list) {
    fake_engine::SetText("Lib_ProfileList", list);
    mWindow = std::make_unique<WindowStandIn>();
    mWindow->screen = new ProfileScreenForm;
    mWindow->setCentralWidget(mWindow->screen);
    mWindow->resize(353, 595);
    return mWindow->screen;
  }

  // Shows the window; the show's own reload is let through first.
  void ShowWindow() {
    const size_t before = Loads();
    mWindow->show();
    QTRY_COMPARE(Loads(), before + 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static void ReloadWith(ProfileScreenForm* screen, const std::string& text) {
    const size_t before = Loads();
    fake_engine::QueueText("Lib_ProfileList", text);
    screen->startRefreshTimer();
    QTRY_COMPARE(Loads(), before + 1);
  }

 private slots:
  void initTestCase() { InitUiResources(); }

  void init() { fake_engine::Reset(); }

  void cleanup() {
    mWindow.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Each answer follows a first load of one card ("old").
  void reply_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<bool>("list");
    const QStringList old{"old"};
    QTest::newRow("count 2 with 3 entries") << QByteArray(kThree.c_str()).replace("\"count\": 3", "\"count\": 2")
                                             << QStringList{"alpha", "beta", "gamma"} << true;
    QTest::newRow("count 1 with []") << QByteArray(List(1, "[]").c_str()) << QStringList() << true;
    QTest::newRow("count 1 with null") << QByteArray(List(1, "null").c_str()) << QStringList() << true;
    QTest::newRow("count 1 without profiles") << QByteArray(R"({"count": 1})") << QStringList() << true;
    QTest::newRow("count 0 keeps the old cards hidden")
        << QByteArray(List(0, "[" + Card(5, "x") + "]").c_str()) << old << false;
    QTest::newRow("count -1") << QByteArray(List(-1, "null").c_str()) << old << false;
    QTest::newRow("count 0.5") << QByteArray(List(0, "null").c_str()).replace("0,", "0.5,") << old << false;
    QTest::newRow("count as text") << QByteArray(R"({"count": "2", "profiles": []})") << old << false;
    QTest::newRow("count missing") << QByteArray(R"({"profiles": []})") << old << false;
    QTest::newRow("engine failure text") << QByteArray("Error displaying profiles") << old << false;
    QTest::newRow("not JSON") << QByteArray("{\"count\": 2, ") << old << false;
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << old << false;
    QTest::newRow("length 0 changes nothing") << QByteArray() << old << true;
    QTest::newRow("text ends at its first NUL")
        << QByteArray(List(1, "[" + Card(9, "nul") + "]").c_str()).append('\0').append("garbage")
        << QStringList{"nul"} << true;
    QTest::newRow("an entry that is not an object") << QByteArray(List(2, "[7, " + Card(1, "b") + "]").c_str())
                                                    << QStringList{"", "b"} << true;
  }

  void reply() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, cards);
    QFETCH(bool, list);
    ProfileScreenForm* screen = Screen(List(1, "[" + Card(0, "old") + "]"));
    auto* scrollArea = screen->findChild<QScrollArea*>("scrollArea");
    auto* empty = screen->findChild<NoProfilesForm*>("widgetNoProfiles");
    QVERIFY(scrollArea && empty);
    QCOMPARE(screen->cards().size(), 1);
    ReloadWith(screen, text.toStdString());
    QStringList shown;
    for (ProfileItemForm* card : screen->cards()) shown << card->ssidText();
    QCOMPARE(shown, cards);
    QCOMPARE(!scrollArea->isHidden(), list);
    QCOMPARE(!empty->isHidden(), !list);
    // Every card sits in the scroll area, in the engine's order.
    for (int i = 0; i < screen->cards().size(); ++i) {
      QCOMPARE(screen->cards().at(i)->parentWidget(), scrollArea->widget());
    }
  }

  void emptyEngineShowsTheEmptyView() {
    ProfileScreenForm* screen = Screen(List(0, "null"));
    QVERIFY(screen->findChild<QScrollArea*>("scrollArea")->isHidden());
    QVERIFY(!screen->findChild<NoProfilesForm*>("widgetNoProfiles")->isHidden());
    QCOMPARE(Loads(), size_t(1));
  }

  void missingIndexActsOnNothing() {
    ProfileScreenForm* screen = Screen(List(1, R"([{"ssid": "x"}])"));
    screen->cards().at(0)->toggleOptions(true);
    QCOMPARE(screen->selectedProfileIndex(), -1);
  }

  // A later show or refresh replaces a pending reload: one load.
  void reloadsCoalesce() {
    ProfileScreenForm* screen = Screen(kThree);
    QCOMPARE(Loads(), size_t(1));
    mWindow->show();  // a show starts the timer
    screen->hide();
    screen->show();
    screen->startRefreshTimer();
    QTRY_COMPARE(Loads(), size_t(2));
    bool later = false;
    QTimer::singleShot(3 * ProfileScreenForm::kReloadMs, this, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(Loads(), size_t(2));
  }

  // While the window is busy a due reload waits; once idle it loads.
  void reloadWaitsForIdle() {
    ProfileScreenForm* screen = Screen(kThree);
    BusySwitch state;
    state.busy = true;
    screen->setBusyCheck(state.check());
    QPointer<ProfileItemForm> card = screen->cards().at(0);
    screen->startRefreshTimer();
    QTRY_VERIFY(state.asked >= 3);
    QCOMPARE(Loads(), size_t(1));
    QVERIFY(card);
    state.busy = false;
    QTRY_COMPARE(Loads(), size_t(2));
    QTRY_VERIFY(!card);
  }

  // The window's Delete runs a nested loop (as its worker does) while busy;
  // the reload it asks for must not remove the card whose signal is still
  // being delivered (the sanitizer build sees a use after free otherwise).
  void noCardRemovedInsideANestedLoop() {
    ProfileScreenForm* screen = Screen(kThree);
    BusySwitch state;
    screen->setBusyCheck(state.check());
    ShowWindow();
    QPointer<ProfileItemForm> card = screen->cards().at(1);
    mWindow->onDelete = [&] {
      state.busy = true;
      screen->startRefreshTimer();
      QEventLoop loop;
      QTimer::singleShot(0, &loop, [&] {
        auto* poll = new QTimer(&loop);
        connect(poll, &QTimer::timeout, &loop, [&] {
          if (state.asked >= 2 || Loads() > 2) loop.quit();
        });
        poll->start(10);
      });
      loop.exec();
      QVERIFY(card);
      state.busy = false;
    };
    card->toggleOptions(true);
    QTRY_COMPARE(card->slider()->animation()->state(), QAbstractAnimation::Stopped);
    QTest::mouseClick(Button(card, "pushButtonDelete"), Qt::LeftButton, {}, QPoint(40, 20));
    QCOMPARE(mWindow->actions, QStringList{"delete 1 beta"});
    QTRY_COMPARE(Loads(), size_t(2));
    QTRY_VERIFY(!card);
  }

  // Which profile the window acts on, after a sequence of opens and a click.
  // Steps: "o<n>" opens card n, "e" lets the slides end, "<button><n>" clicks
  // that button of card n.
  void signalOrder_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("Delete on the open card") << QStringList{"o0", "e", "Delete0"} << QStringList{"delete 0 alpha"};
    QTest::newRow("Refresh on the open card") << QStringList{"o1", "e", "Refresh1"} << QStringList{"refresh 1 beta"};
    QTest::newRow("More on the open card") << QStringList{"o0", "e", "More0"} << QStringList{"more 0 alpha"};
    QTest::newRow("More on a revoked card") << QStringList{"o2", "e", "More2"} << QStringList();
    QTest::newRow("Refresh on a revoked card") << QStringList{"o2", "e", "Refresh2"} << QStringList{"refresh 2 gamma"};
    QTest::newRow("Delete on B after A") << QStringList{"o0", "e", "o1", "e", "Delete1"} << QStringList{"delete 1 beta"};
    QTest::newRow("Delete on A right after opening B")
        << QStringList{"o0", "e", "o1", "Delete0"} << QStringList();
    QTest::newRow("Delete on A after B opened and A closed")
        << QStringList{"o0", "e", "o1", "e", "Delete0"} << QStringList();
    QTest::newRow("two actions on two cards")
        << QStringList{"o0", "e", "Refresh0", "o1", "e", "Delete1"} << QStringList{"refresh 0 alpha", "delete 1 beta"};
  }

  void signalOrder() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, actions);
    ProfileScreenForm* screen = Screen(kThree);
    ShowWindow();
    const QList<ProfileItemForm*> cards = screen->cards();
    for (const QString& step : steps) {
      const int n = step.right(1).toInt();
      if (step == QLatin1String("e")) {
        for (ProfileItemForm* card : cards) {
          QTRY_COMPARE(card->slider()->animation()->state(), QAbstractAnimation::Stopped);
        }
      } else if (step.startsWith('o')) {
        cards.at(n)->toggleOptions(true);
      } else {
        const QString button = "pushButton" + step.chopped(1);
        QTest::mouseClick(Button(cards.at(n), qPrintable(button)), Qt::LeftButton, {}, QPoint(40, 20));
      }
    }
    QCOMPARE(mWindow->actions, actions);
  }

  void selection() {
    ProfileScreenForm* screen = Screen(kThree);
    QCOMPARE(screen->selectedProfileIndex(), -1);
    QCOMPARE(screen->selectedProfileSsid(), QString());
    const QList<ProfileItemForm*> cards = screen->cards();
    cards[0]->toggleOptions(true);
    QCOMPARE(screen->selectedProfileIndex(), 0);
    cards[1]->toggleOptions(true);
    QCOMPARE(screen->selectedProfileIndex(), 1);
    QCOMPARE(screen->selectedProfileSsid(), QStringLiteral("beta"));
    QVERIFY(!cards[0]->isOpen());
    QVERIFY(cards[1]->isOpen());
    // Opening an open card selects it again and closes the others.
    cards[0]->toggleOptions(true);
    cards[1]->toggleOptions(true);
    QVERIFY(!cards[0]->isOpen());
    QCOMPARE(screen->selectedProfileIndex(), 1);
    // The selection survives a reload that removes the profile.
    ReloadWith(screen, List(1, "[" + Card(0, "alpha") + "]"));
    QCOMPARE(screen->cards().size(), 1);
    QCOMPARE(screen->selectedProfileIndex(), 1);
    QCOMPARE(screen->selectedProfileSsid(), QStringLiteral("beta"));
  }

  void selectedSsidIsTheShownText() {
    const std::string ssid(80, 'W');
    ProfileScreenForm* screen = Screen(List(1, "[" + Card(4, ssid.c_str()) + "]"));
    screen->cards().at(0)->toggleOptions(true);
    QVERIFY(screen->selectedProfileSsid().endsWith(QChar(0x2026)));
    QCOMPARE(screen->selectedProfileSsid(), screen->cards().at(0)->ssidText());
  }

  void keyboardFocus() {
    ProfileScreenForm* screen = Screen(kThree);
    ShowWindow();
    QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
    QWidget* widgets[] = {screen, screen->findChild<QPushButton*>("pushButtonAbout"),
                          screen->findChild<QPushButton*>("pushButtonsendLogs")};
    ProfileItemForm* card = screen->cards().at(0);
    card->toggleOptions(true);
    QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
    screen->disableKeyboardFocus();
    for (QWidget* widget : widgets) QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    for (const char* name : {"widgetCard", "pushButtonRefresh", "pushButtonDelete", "pushButtonMore"}) {
      QCOMPARE(card->findChild<QWidget*>(name)->focusPolicy(), Qt::NoFocus);
    }
    // Nothing beneath an overlay keeps the keys.
    QVERIFY(!screen->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(mWindow.get(), Qt::Key_Space);
    QVERIFY(card->isOpen());
    // Cards of a reload meanwhile stay out of the focus chain too.
    ReloadWith(screen, kThree);
    QCOMPARE(screen->cards().at(0)->findChild<QWidget*>("widgetCard")->focusPolicy(), Qt::NoFocus);
    screen->enableKeyboardFocus();
    for (QWidget* widget : widgets) QCOMPARE(widget->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(screen->cards().at(0)->findChild<QWidget*>("widgetCard")->focusPolicy(), Qt::TabFocus);
  }

  void headerButtonsBindByName() {
    HeaderHost host;
    QTest::mouseClick(host.findChild<QPushButton*>("pushButtonsendLogs"), Qt::LeftButton);
    QTest::mouseClick(host.findChild<QPushButton*>("pushButtonAbout"), Qt::LeftButton);
    QCOMPARE(host.logs, 1);
    QCOMPARE(host.about, 1);
    QCOMPARE(host.findChild<QPushButton*>("pushButtonAbout")->accessibleName(), QStringLiteral("About"));
  }

  // In the main window's 353 x 595 the cards fit without a sideways scroll.
  void layoutInTheWindow() {
    ProfileScreenForm* screen = Screen(kThree);
    ShowWindow();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    // The reloaded cards are laid out on the next turn of the event loop.
    QTRY_VERIFY(screen->cards().last()->geometry().top() > 0);
    auto* scrollArea = screen->findChild<QScrollArea*>("scrollArea");
    QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    int bottom = -1;
    for (ProfileItemForm* card : screen->cards()) {
      const QRect r = card->geometry();
      QCOMPARE(r.height(), 160);
      QVERIFY(r.width() <= 330 && r.right() < scrollArea->viewport()->width());
      QVERIFY(r.top() > bottom);
      bottom = r.bottom();
    }
    auto* about = screen->findChild<QPushButton*>("pushButtonAbout");
    QVERIFY(about->width() <= 32 && about->height() <= 32);
    QVERIFY(screen->rect().contains(about->mapTo(screen, about->rect().bottomRight())));
  }
};

QTEST_MAIN(ProfileListTest)
#include "profile_list_test.moc"
