// Where the person's place goes in the main window: after a question
// answered Cancel, after Back from the credential list and About, after a
// toast, across a reload, and what a screen reader hears of the questions and
// of a flow's result.
#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <string>

#include "cardslider.h"
#include "fake_engine.h"
#include "mainwindow.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

constexpr char kSucceeded[] =
    "{\"result\": true, \"detail\": \"7. Saving the profile data ..Done\\n\", \"error\": null}";

// `count` current credentials, the first one this device's.
std::string CredentialListText(int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) {
    list << QStringLiteral("{\"device_identifier\":\"d%1\",\"device_description\":\"Laptop %1\","
                           "\"valid_from\":\"2025-01-01T00:00:00Z\",\"valid_to\":\"2099-01-01T00:00:00Z\","
                           "\"revoked_at\":\"0001-01-01T00:00:00Z\",\"current_device\":%2}")
                .arg(i)
                .arg(i == 0 ? "true" : "false");
  }
  return QStringLiteral("{\"certificates\":[%1]}").arg(list.join(',')).toStdString();
}

QPoint Middle(QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

void Click(QWidget* widget) {
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, Middle(widget));
}

// Tabs from the focused widget until `target` has the focus.
bool TabTo(QWidget* target) {
  for (int i = 0; i < 40 && !target->hasFocus(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : target->window(), Qt::Key_Tab);
  }
  return target->hasFocus();
}

// Presses a button as a person does, with the keyboard (Tab to it, Space) or
// the mouse (a click where it shows).
bool Press(QWidget* button, bool keyboard) {
  if (!button) return false;
  if (!keyboard) {
    Click(button);
    return true;
  }
  if (!TabTo(button)) return false;
  QTest::keyClick(button, Qt::Key_Space);
  return true;
}

// Opens a card as a person does: Return on its face reached by the keyboard,
// or a click on it; the slide ended at once.
bool Open(QWidget* card, bool keyboard) {
  auto* slider = card->findChild<CardSlider*>();
  if (!slider) return false;
  if (keyboard) {
    slider->face()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slider->face(), Qt::Key_Return);
  } else {
    Click(slider->face());
  }
  QAbstractAnimation* slide = slider->animation();
  slide->setCurrentTime(slide->totalDuration());
  return slider->isOpen();
}

// The widget lies wholly inside its scroll area's view.
bool InView(QScrollArea* area, QWidget* widget) {
  const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
  return area->viewport()->rect().contains(place);
}

}  // namespace

class PersonPlaceTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> mWindow;

  // A shown, active window on the profile list with `count` cards, laid out
  // and taller than its view.
  MainWindow* ListWindow(int count) {
    fake_engine::SetText("Lib_ProfileList", ProfileListOf(Nets(count)));
    fake_engine::SetNumber("Lib_ProfileCount", count);
    mWindow = std::make_unique<MainWindow>();
    if (!ShowActive(mWindow.get())) return nullptr;
    // Loaded at construction, and again once the show's reload has run.
    if (!QTest::qWaitFor([] { return fake_engine::CallsTo("Lib_ProfileList").size() >= 2; })) return nullptr;
    auto* list = mWindow->findChild<ProfileScreenForm*>("tabProfileScreen");
    if (list->cards().size() != count) return nullptr;
    QScrollBar* bar = list->findChild<QScrollArea*>("scrollArea")->verticalScrollBar();
    if (!QTest::qWaitFor([&] { return list->cards().last()->isVisible() && bar->maximum() > 0; })) return nullptr;
    return mWindow.get();
  }

  ProfileScreenForm* ProfileScreen() { return mWindow->findChild<ProfileScreenForm*>("tabProfileScreen"); }

  // The profile list's card of that SSID.
  ProfileItemForm* CardOf(const QString& ssid) {
    for (ProfileItemForm* card : ProfileScreen()->cards()) {
      if (card->identity().ssid == ssid) return card;
    }
    return nullptr;
  }
  SelfServiceForm* CredentialScreen() { return mWindow->findChild<SelfServiceForm*>("tabSelfServiceScreen"); }

  // The credential list of profile 1, reached through its card's More.
  bool ShowCredentials(int count) {
    fake_engine::SetText("Lib_SSCertificateList", CredentialListText(count));
    ProfileItemForm* card = ProfileScreen()->cards().value(1);
    if (!card) return false;
    card->openAtOnce();
    card->findChild<QAbstractButton*>("pushButtonMore")->click();
    return mWindow->currentScreen() == MainWindow::ScreenSelfService && CredentialScreen()->cards().size() == count;
  }

 private slots:
  void initTestCase() { InitUiResources(); }

  void init() { fake_engine::Reset(); }

  void cleanup() { mWindow.reset(); }

  // A question asked from a low card of a scrolled list, then answered
  // Cancel or Escape: the list stays where it stood, the card stays open and
  // the focus is back on the button that asked, in view; the card and its
  // button reached by the keyboard or the mouse.
  void cancelKeepsThePlace_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("keyboard");
    for (const char* question : {"Delete", "Revoke"}) {
      for (const char* answer : {"Cancel", "Escape"}) {
        QTest::addRow("%s, %s, keyboard", question, answer) << question << answer << true;
        QTest::addRow("%s, %s, mouse", question, answer) << question << answer << false;
      }
    }
  }

  void cancelKeepsThePlace() {
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, keyboard);
    QVERIFY(ListWindow(10));
    const bool revoke = question == "Revoke";
    if (revoke) QVERIFY(ShowCredentials(10));
    QWidget* screen = revoke ? static_cast<QWidget*>(CredentialScreen()) : static_cast<QWidget*>(ProfileScreen());
    auto* area = screen->findChild<QScrollArea*>("scrollArea");
    QScrollBar* bar = area->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int place = bar->value();
    QWidget* card = revoke ? static_cast<QWidget*>(CredentialScreen()->cards().last())
                           : static_cast<QWidget*>(ProfileScreen()->cards().last());
    QVERIFY(InView(area, card));
    QVERIFY(Open(card, keyboard));
    const QByteArray name = ("pushButton" + question).toLatin1();
    auto* opener = card->findChild<QWidget*>(name.constData());
    QVERIFY(Press(opener, keyboard));
    QWidget* overlay = mWindow->findChild<QWidget*>(revoke ? "popupScreen2" : "popupScreen");
    QVERIFY(overlay->isVisible());

    if (answer == "Escape") {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      QVERIFY(Press(overlay->findChild<QWidget*>(revoke ? "pushButtonRevokeCancel" : "pushButtonDeleteCancel"),
                    keyboard));
    }
    QVERIFY(!overlay->isVisible());
    QCOMPARE(bar->value(), place);
    QVERIFY(card->findChild<CardSlider*>()->isOpen());
    QCOMPARE(QApplication::focusWidget(), opener);
    QVERIFY(InView(area, opener));
    QVERIFY(fake_engine::CallsTo("Lib_ProfileDelete").empty());
    QVERIFY(fake_engine::CallsTo("Lib_RevokeCertificate").empty());
  }

  // Back from the credential list or About, by its button or Escape: the
  // focus is on the control that opened the screen (a card's More, reached
  // again after the list's reload; an About button), the list where it stood.
  void backReturnsToTheOpener_data() {
    QTest::addColumn<QString>("opened");  // "More", "About" or "About from the credential list"
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("reloadOwed");  // the credential list reloads when it shows again
    for (const char* opened : {"More", "About", "About from the credential list"}) {
      QTest::addRow("%s, Back", opened) << opened << false << false;
      QTest::addRow("%s, Escape", opened) << opened << true << false;
    }
    QTest::newRow("About from the credential list, a reload owed, Back")
        << "About from the credential list" << false << true;
  }

  void backReturnsToTheOpener() {
    QFETCH(QString, opened);
    QFETCH(bool, escape);
    QFETCH(bool, reloadOwed);
    QVERIFY(ListWindow(10));
    fake_engine::SetText("Lib_SSCertificateList", CredentialListText(10));
    const bool fromCredentials = opened == "About from the credential list";
    if (fromCredentials) QVERIFY(ShowCredentials(10));
    QWidget* screen =
        fromCredentials ? static_cast<QWidget*>(CredentialScreen()) : static_cast<QWidget*>(ProfileScreen());
    QScrollBar* bar = screen->findChild<QScrollArea*>("scrollArea")->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);

    int profile = -1;
    QWidget* button = screen->findChild<QWidget*>("pushButtonAbout");
    if (opened == "More") {
      // A card in the middle of the view.
      ProfileItemForm* card = ProfileScreen()->cards().value(5);
      QVERIFY(card && InView(screen->findChild<QScrollArea*>("scrollArea"), card));
      profile = card->profileIndex();
      QVERIFY(Open(card, true));
      button = card->findChild<QWidget*>("pushButtonMore");
      QVERIFY(TabTo(button));
    } else {
      // As the keyboard reaches it (Tab through the list would scroll it).
      button->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(button->hasFocus());
    }
    const int place = bar->value();
    // As after a revocation: a reload pending when About hides the list.
    if (reloadOwed) CredentialScreen()->startRefreshTimer();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(mWindow->currentScreen(), int(opened == "More" ? MainWindow::ScreenSelfService : MainWindow::ScreenAbout));
    const size_t loads = fake_engine::CallsTo("Lib_ProfileList").size();
    if (escape) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : mWindow.get(), Qt::Key_Escape);
    } else {
      QWidget* back = mWindow->findChild<QWidget*>(opened == "More" ? "pushButtonBack2" : "pushButtonBack");
      QVERIFY(Press(back, true));
    }
    QCOMPARE(mWindow->currentScreen(),
             int(fromCredentials ? MainWindow::ScreenSelfService : MainWindow::ScreenProfiles));
    if (!fromCredentials) {
      // The show's reload has replaced the cards.
      QTRY_VERIFY(fake_engine::CallsTo("Lib_ProfileList").size() > loads);
      QTest::qWait(50);
    }
    if (reloadOwed) {
      QTRY_COMPARE(fake_engine::CallsTo("Lib_SSCertificateList").size(), size_t(2));
      QTRY_COMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);
    }
    QWidget* opener = nullptr;
    if (opened == "More") {
      ProfileItemForm* card = nullptr;
      for (ProfileItemForm* shown : ProfileScreen()->cards()) {
        if (shown->profileIndex() == profile) card = shown;
      }
      QVERIFY(card && card->isOpen());
      opener = card->findChild<QWidget*>("pushButtonMore");
    } else {
      opener = screen->findChild<QWidget*>("pushButtonAbout");
    }
    QTRY_COMPARE(QApplication::focusWidget(), opener);
    QCOMPARE(bar->value(), place);
    // The next Tab goes on from there, to the next card, not from the
    // screen's first control at the list's top.
    if (opened == "More") {
      QTest::keyClick(opener, Qt::Key_Tab);
      QWidget* next = QApplication::focusWidget();
      QVERIFY(next && next != opener && screen->findChild<QScrollArea*>("scrollArea")->widget()->isAncestorOf(next));
      QVERIFY(bar->value() >= place);
    }
  }

  // What a screen reader hears of each question: a stop closes the title and
  // the message before the buttons, whether or not the text has its own.
  void questionsSpokenNames_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("Delete") << "Delete"
                            << "Delete Profile? Your device will no longer connect to this network. Delete button. "
                               "Cancel button.";
    QTest::newRow("Revoke, another device")
        << "Revoke another device"
        << "Revoke Device? The selected device will no longer be able to connect to the network. To reconnect to "
           "the network please reprovision the device. Revoke button. Cancel button.";
    QTest::newRow("Revoke, this device")
        << "Revoke this device"
        << "Revoke Current Device? The current device will no longer be able to connect to the network. To "
           "reconnect to the network, please reprovision the device. Revoke button. Cancel button.";
  }

  void questionsSpokenNames() {
    QFETCH(QString, question);
    QFETCH(QString, spoken);
    QVERIFY(ListWindow(10));
    QWidget* panel = nullptr;
    if (question == "Delete") {
      ProfileItemForm* card = ProfileScreen()->cards().first();
      card->openAtOnce();
      card->findChild<QAbstractButton*>("pushButtonDelete")->click();
      panel = mWindow->findChild<QWidget*>("confirm");
    } else {
      QVERIFY(ShowCredentials(2));
      SelfServiceItemForm* card = CredentialScreen()->cards().value(question == "Revoke this device" ? 0 : 1);
      card->animateOptions(true);
      card->findChild<QAbstractButton*>("pushButtonRevoke")->click();
      panel = mWindow->findChild<QWidget*>("confirm2");
    }
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(SpokenName(panel), spoken);
  }

  // A toast that took the focus from a low card of a scrolled list (More
  // that does not load, a refresh) gives it back once it has faded: to the
  // button pressed, or, once a reload has replaced the card, to the same
  // button of that profile's card; in view, the list where it stood. A focus
  // the person moved meanwhile stays where it went.
  void toastGivesThePlaceBack_data() {
    QTest::addColumn<QString>("button");     // "More" (the credentials do not load) or "Refresh"
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QString>("meanwhile");  // "nothing", "reload" or "Tab"
    // After More the list's own reload, as it shows again, replaces the card.
    QTest::newRow("More, keyboard") << "More" << true << "nothing";
    QTest::newRow("More, mouse") << "More" << false << "nothing";
    QTest::newRow("More, keyboard, Tab") << "More" << true << "Tab";
    for (const char* meanwhile : {"nothing", "reload"}) {
      QTest::addRow("Refresh, keyboard, %s", meanwhile) << "Refresh" << true << meanwhile;
      QTest::addRow("Refresh, mouse, %s", meanwhile) << "Refresh" << false << meanwhile;
    }
    QTest::newRow("Refresh, keyboard, Tab") << "Refresh" << true << "Tab";
  }

  void toastGivesThePlaceBack() {
    QFETCH(QString, button);
    QFETCH(bool, keyboard);
    QFETCH(QString, meanwhile);
    QVERIFY(ListWindow(10));
    ProfileScreenForm* list = ProfileScreen();
    auto* area = list->findChild<QScrollArea*>("scrollArea");
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int place = bar->value();
    QPointer<ProfileItemForm> card = list->cards().last();
    QVERIFY(InView(area, card));
    const QString ssid = card->identity().ssid;
    if (button == "More") {
      fake_engine::SetText("Lib_SSCertificateList", "not a list");
    } else {
      fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
      fake_engine::SetProgress(100);
      // The list as the check before the refresh reads it; then the refresh
      // has given the profile new dates.
      fake_engine::QueueText("Lib_ProfileList", ProfileListOf(Nets(10)));
      fake_engine::SetText("Lib_ProfileList", ProfileListOf(Nets(10), ssid));
    }
    QVERIFY(Open(card, keyboard));
    const QByteArray name = ("pushButton" + button).toLatin1();
    QVERIFY(Press(card->findChild<QWidget*>(name.constData()), keyboard));
    QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProfiles));
    QCOMPARE(WindowToasts(mWindow.get(), true).size(), 1);
    QPointer<QLabel> toast = WindowToasts(mWindow.get(), true).first();
    // Taken, for a screen reader to read the toast.
    QCOMPARE(QApplication::focusWidget(), toast.data());

    // The list's reload after More (restarted here: it is due anyway), or
    // one asked for meanwhile.
    if (button == "More" || meanwhile == "reload") {
      list->startRefreshTimer();
      QTRY_VERIFY(card.isNull());
    }
    QWidget* moved = nullptr;
    if (meanwhile == "Tab") {
      QTest::keyClick(toast, Qt::Key_Tab);
      moved = QApplication::focusWidget();
      QVERIFY(moved && moved != toast);
    }
    // Its time comes; then it fades.
    QTimer* timer = toast->findChild<QTimer*>();
    QVERIFY(timer);
    timer->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 10000);

    if (moved) {
      QCOMPARE(QApplication::focusWidget(), moved);
      return;
    }
    ProfileItemForm* now = CardOf(ssid);
    QVERIFY(now && now->isOpen());
    QWidget* focus = QApplication::focusWidget();
    QCOMPARE(focus, now->findChild<QWidget*>(name.constData()));
    QVERIFY(InView(area, focus));
    QCOMPARE(bar->value(), place);
  }

  // A spoken result is said once: the next screen change leaves the central
  // panel without it, and the focus on nothing that carries it.
  void resultSaidOnce_data() {
    QTest::addColumn<QString>("flow");  // "Refresh" or "Delete"
    QTest::addColumn<QString>("next");  // what changes the screen
    for (const char* flow : {"Refresh", "Delete"}) {
      for (const char* next : {"About", "More", "a link", "a link, Don't set it up"}) {
        QTest::addRow("%s, then %s", flow, next) << flow << next;
      }
    }
  }

  void resultSaidOnce() {
    QFETCH(QString, flow);
    QFETCH(QString, next);
    QVERIFY(ListWindow(10));
    fake_engine::SetText("Lib_ProfileAddStatusDetail", kSucceeded);
    fake_engine::SetProgress(100);
    fake_engine::SetText("Lib_ProfileDelete", kSucceeded);
    fake_engine::SetText("Lib_SSCertificateList", CredentialListText(2));
    ProfileItemForm* card = ProfileScreen()->cards().value(1);
    QVERIFY(card);
    card->openAtOnce();
    QString result;
    if (flow == "Refresh") {
      card->findChild<QAbstractButton*>("pushButtonRefresh")->click();
      result = QStringLiteral("profile refreshed. ");
    } else {
      card->findChild<QAbstractButton*>("pushButtonDelete")->click();
      mWindow->findChild<QAbstractButton*>("pushButtonDeleteOK")->click();
      result = QStringLiteral("Profile deleted. ");
    }
    // Given as ever.
    QCOMPARE(mWindow->centralWidget()->accessibleName(), result);
    QTRY_COMPARE(mWindow->busyState(), MainWindow::BusyState::Idle);

    QTemporaryDir dir;
    const QString params = dir.filePath("params");
    if (next == "About") {
      Click(ProfileScreen()->findChild<QWidget*>("pushButtonAbout"));
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenAbout));
    } else if (next == "More") {
      ProfileItemForm* other = ProfileScreen()->cards().value(0);
      QVERIFY(other);
      other->openAtOnce();
      other->findChild<QAbstractButton*>("pushButtonMore")->click();
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenSelfService));
    } else {
      QVERIFY(WriteFile(params, kLink));
      mWindow->onAnotherInstanceLaunched(params);
      QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenInitial));
      if (next == "a link, Don't set it up") {
        Click(mWindow->findChild<QWidget*>("tabInitialScreen")->findChild<QWidget*>("pushButtonDontAdd"));
        QCOMPARE(mWindow->currentScreen(), int(MainWindow::ScreenProfiles));
      }
    }
    QCOMPARE(mWindow->centralWidget()->accessibleName(), QString());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(!focus || !SpokenName(focus).contains(result.trimmed()), qPrintable(SpokenName(focus)));
  }

  // A reload that moves the focused card below the view (profiles added
  // before it): that card's More keeps the focus, scrolled into view.
  void reloadBringsTheFocusedCardIntoView() {
    QVERIFY(ListWindow(10));
    ProfileScreenForm* list = ProfileScreen();
    auto* area = list->findChild<QScrollArea*>("scrollArea");
    area->verticalScrollBar()->setValue(0);
    QPointer<ProfileItemForm> card = list->cards().value(1);
    QVERIFY(card && InView(area, card));
    QVERIFY(Open(card, true));
    QVERIFY(TabTo(card->findChild<QWidget*>("pushButtonMore")));

    const QStringList added = {"New 0", "New 1", "New 2", "New 3", "New 4", "New 5", "New 6", "New 7"};
    fake_engine::SetText("Lib_ProfileList", ProfileListOf(added + Nets(10)));
    fake_engine::SetNumber("Lib_ProfileCount", 18);
    list->startRefreshTimer();
    QTRY_VERIFY(card.isNull());
    ProfileItemForm* moved = CardOf("Net 1");
    QVERIFY(moved && moved->isOpen());
    QCOMPARE(QApplication::focusWidget(), moved->findChild<QWidget*>("pushButtonMore"));
    QVERIFY(InView(area, QApplication::focusWidget()));
  }
};

QTEST_MAIN(PersonPlaceTest)
#include "person_place_test.moc"
