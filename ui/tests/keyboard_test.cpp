// The keyboard as a person uses it: which action each key fires on each
// focused button or card, Escape and the focus after a confirmation in the
// main window, and the focus marks of the cards, their option buttons and
// the orange buttons.
#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "aboutscreenform.h"
#include "buttonpalvineform.h"
#include "cardslider.h"
#include "focusmark.h"
#include "fake_engine.h"
#include "iconbutton.h"
#include "initialscreenform.h"
#include "mainwindow.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "returnkey.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

constexpr char kOneProfile[] =
    R"({"count": 1, "profiles": [{"index": 4, "organization": "Acme", "friendlyname": "Office", "ssid": "Office",
        "updated": 1749981600, "expires": 1785920400, "isexpired": false, "isauthfailed": false,
        "isrevoked": false}]})";

constexpr char kTwoCredentials[] =
    R"({"certificates":[{"device_identifier":"a","device_description":"Laptop","valid_to":"2099-01-01T00:00:00Z",)"
    R"("revoked_at":"0001-01-01T00:00:00Z","current_device":false},)"
    R"({"device_identifier":"b","device_description":"Phone","valid_to":"2099-01-01T00:00:00Z",)"
    R"("revoked_at":"0001-01-01T00:00:00Z","current_device":false}]})";

// Stands in for the main window: the consent screen, the profile list and
// the About screen side by side, their buttons bound by name and the cards'
// signals by signature, each slot writing down what it was asked.
class Host : public QMainWindow {
  Q_OBJECT

 public:
  Host() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->addWidget(new InitialScreenForm(central));
    list = new ProfileScreenForm(central);
    // The cards stay those the list loads first: the reload that a show
    // starts waits while "busy".
    list->setBusyCheck([] { return true; });
    row->addWidget(list);
    row->addWidget(new AboutScreenForm(central));
    setCentralWidget(central);
    QMetaObject::connectSlotsByName(this);
  }
  ProfileScreenForm* list;
  QStringList fired;

 public slots:
  void on_pushButtonAdd_clicked() { fired << "add"; }
  void on_pushButtonDontAdd_clicked() { fired << "dont add"; }
  void on_pushButtonsendLogs_clicked() { fired << "send logs"; }
  void on_pushButtonAbout_clicked() { fired << "about"; }
  void on_pushButtonBack_clicked() { fired << "back"; }
  void pushButtonRefreshClicked() { fired << "refresh"; }
  void pushButtonDeleteClicked() { fired << "delete"; }
  void pushButtonMoreClicked() { fired << "more"; }
};

void Key(QWidget* target, Qt::Key key) {
  QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
}

// Tabs from the focused widget until `target` has the focus, as a person
// reaches it (a focus set in code is no keyboard move).
bool TabTo(QWidget* target) {
  for (int i = 0; i < 20 && !target->hasFocus(); ++i) {
    if (!QApplication::focusWidget()) return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return target->hasFocus();
}

// Ends a card's slide at once.
bool SlideEnds(CardSlider* slider) {
  QAbstractAnimation* slide = slider->animation();
  slide->setCurrentTime(slide->totalDuration());
  return slide->state() == QAbstractAnimation::Stopped;
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitUiResources();
    installReturnKeyPress();
    installReturnKeyPress();  // once is enough: a second filter would press twice
  }

  void init() {
    fake_engine::Reset();
    fake_engine::SetText("Lib_ProfileList", kOneProfile);
  }

  // Space, Return and keypad Enter press the focused push button on every
  // screen; on a card's face they open the card, and on its option buttons
  // they act, the card staying open. Tab fires nothing and moves on.
  void keys_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("cardOpen");  // the card opened before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("fired");
    QTest::addColumn<bool>("cardOpenAfter");
    const struct {
      const char* name;
      bool open;
      const char* action;
    } targets[] = {
        {"pushButtonAdd", false, "add"},          {"pushButtonDontAdd", false, "dont add"},
        {"pushButtonsendLogs", false, "send logs"}, {"pushButtonAbout", false, "about"},
        {"pushButtonBack", false, "back"},        {"widgetCard", false, nullptr},
        {"pushButtonRefresh", true, "refresh"},   {"pushButtonDelete", true, "delete"},
        {"pushButtonMore", true, "more"},
    };
    const struct {
      const char* name;
      Qt::Key key;
    } keys[] = {{"Tab", Qt::Key_Tab}, {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto& target : targets) {
      for (const auto& key : keys) {
        const bool presses = key.key != Qt::Key_Tab;
        QStringList fired;
        if (presses && target.action) fired << target.action;
        // The face toggles its card; Tab and the option buttons leave it as it was.
        const bool openAfter = target.action ? target.open : presses;
        QTest::addRow("%s, %s", target.name, key.name)
            << target.name << target.open << int(key.key) << fired << openAfter;
      }
    }
  }

  void keys() {
    QFETCH(QString, focused);
    QFETCH(bool, cardOpen);
    QFETCH(int, key);
    QFETCH(QStringList, fired);
    QFETCH(bool, cardOpenAfter);
    Host host;
    QVERIFY(ShowActive(&host));
    QCOMPARE(host.list->cards().size(), 1);
    ProfileItemForm* card = host.list->cards().first();
    if (cardOpen) {
      card->toggleOptions(true);
      QVERIFY(SlideEnds(card->slider()));
    }
    auto* target = host.findChild<QWidget*>(focused);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    host.fired.clear();
    Key(target, Qt::Key(key));
    QCOMPARE(host.fired, fired);
    QCOMPARE(card->isOpen(), cardOpenAfter);
    if (key == Qt::Key_Tab) QVERIFY(!target->hasFocus());
  }

  // Escape answers an open question Cancel, else closes an open card, else
  // goes back from the credential list and About; after the question the
  // focus is back on the button that asked it, whichever way it was answered.
  void escapeAndCancel_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("opener");  // reached by Tab and pressed with Space (a face: Return)
    QTest::addColumn<int>("answer");      // the key that answers: Escape, or Space on Cancel
    QTest::addColumn<int>("screenAfter");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<bool>("cardOpenAfter");
    const int profiles = MainWindow::ScreenProfiles;
    const int credentials = MainWindow::ScreenSelfService;
    const int about = MainWindow::ScreenAbout;
    const int escape = Qt::Key_Escape;
    const int cancel = Qt::Key_Space;
    QTest::newRow("delete question, Escape") << profiles << "pushButtonDelete" << escape << profiles
                                             << "pushButtonDelete" << true;
    QTest::newRow("delete question, Cancel") << profiles << "pushButtonDelete" << cancel << profiles
                                             << "pushButtonDelete" << true;
    QTest::newRow("revoke question, Escape") << credentials << "pushButtonRevoke" << escape << credentials
                                             << "pushButtonRevoke" << true;
    QTest::newRow("revoke question, Cancel") << credentials << "pushButtonRevoke" << cancel << credentials
                                             << "pushButtonRevoke" << true;
    QTest::newRow("open profile card") << profiles << "widgetCard" << escape << profiles << "widgetCard" << false;
    QTest::newRow("open credential card") << credentials << "widgetCard" << escape << credentials << "widgetCard"
                                          << false;
    QTest::newRow("credential list") << credentials << "" << escape << profiles << "" << false;
    QTest::newRow("About") << about << "" << escape << profiles << "" << false;
  }

  void escapeAndCancel() {
    QFETCH(int, screen);
    QFETCH(QString, opener);
    QFETCH(int, answer);
    QFETCH(int, screenAfter);
    QFETCH(QString, focusAfter);
    QFETCH(bool, cardOpenAfter);
    fake_engine::SetText("Lib_SSCertificateList", kTwoCredentials);
    MainWindow window;
    QVERIFY(ShowActive(&window));
    auto* list = window.findChild<ProfileScreenForm*>("tabProfileScreen");
    QTRY_COMPARE(list->cards().size(), 1);
    QWidget* card = list->cards().first();
    if (screen == MainWindow::ScreenSelfService) {
      ProfileItemForm* profile = list->cards().first();
      profile->toggleOptions(true);
      QVERIFY(SlideEnds(profile->slider()));
      profile->findChild<QAbstractButton*>("pushButtonMore")->click();
      auto* credentials = window.findChild<SelfServiceForm*>("tabSelfServiceScreen");
      QCOMPARE(credentials->cards().size(), 2);
      card = credentials->cards().last();
    } else if (screen == MainWindow::ScreenAbout) {
      window.findChild<ProfileScreenForm*>()->findChild<QAbstractButton*>("pushButtonAbout")->click();
    }
    QCOMPARE(window.currentScreen(), screen);
    if (!opener.isEmpty()) {
      auto* face = card->findChild<QWidget*>("widgetCard");
      QVERIFY(face);
      face->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(face->hasFocus());
      Key(face, Qt::Key_Return);
      CardSlider* slider = card->findChild<CardSlider*>();
      QVERIFY(slider && slider->isOpen() && SlideEnds(slider));
      if (opener != "widgetCard") {
        auto* button = card->findChild<QWidget*>(opener);
        QVERIFY(TabTo(button));
        Key(button, Qt::Key_Space);
        QVERIFY(window.findChild<QWidget*>(screen == MainWindow::ScreenProfiles ? "popupScreen" : "popupScreen2")
                    ->isVisible());
      }
    }
    fake_engine::Reset();
    if (answer == Qt::Key_Escape) {
      QVERIFY(QApplication::focusWidget());
      Key(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      auto* cancel = window.findChild<QWidget*>(screen == MainWindow::ScreenProfiles ? "pushButtonDeleteCancel"
                                                                                    : "pushButtonRevokeCancel");
      QVERIFY(TabTo(cancel));
      Key(cancel, Qt::Key_Space);
    }
    QCOMPARE(window.currentScreen(), screenAfter);
    QVERIFY(!window.findChild<QWidget*>("popupScreen")->isVisible());
    QVERIFY(!window.findChild<QWidget*>("popupScreen2")->isVisible());
    // Nothing was deleted or revoked.
    QVERIFY(fake_engine::CallsTo("Lib_ProfileDelete").empty());
    QVERIFY(fake_engine::CallsTo("Lib_RevokeCertificate").empty());
    if (!opener.isEmpty()) {
      CardSlider* slider = card->findChild<CardSlider*>();
      QCOMPARE(slider->isOpen(), cardOpenAfter);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      QCOMPARE(focus->objectName(), focusAfter);
      QVERIFY(card->isAncestorOf(focus));
    }
  }

  // A held Return presses once.
  void heldReturnPressesOnce() {
    Host host;
    QVERIFY(ShowActive(&host));
    auto* dontAdd = host.findChild<QPushButton*>("pushButtonDontAdd");
    dontAdd->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(dontAdd->hasFocus());
    QTest::keyPress(dontAdd, Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(dontAdd, &repeat);
    QTest::keyRelease(dontAdd, Qt::Key_Return);
    QCOMPARE(host.fired, QStringList{"dont add"});
  }

  // A card's face and each option button show a mark while the keyboard's
  // focus is on them, and look as before once it has moved on.
  void focusMarks_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("widget");
    QTest::newRow("profile card") << "profile" << "widgetCard";
    QTest::newRow("Refresh") << "profile" << "pushButtonRefresh";
    QTest::newRow("Delete") << "profile" << "pushButtonDelete";
    QTest::newRow("More") << "profile" << "pushButtonMore";
    QTest::newRow("credential card") << "credential" << "widgetCard";
    QTest::newRow("Revoke") << "credential" << "pushButtonRevoke";
  }

  void focusMarks() {
    QFETCH(QString, card);
    QFETCH(QString, widget);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("elsewhere"), &window);
    layout->addWidget(elsewhere);
    CardSlider* slider = nullptr;
    if (card == "profile") {
      auto* profile = new ProfileItemForm(&window);
      profile->setProfile(QJsonObject{{"index", 0}, {"ssid", "net"}});
      layout->addWidget(profile);
      slider = profile->slider();
    } else {
      auto* credential = new SelfServiceItemForm(&window);
      credential->setCertificate(QJsonObject{{"device_identifier", "d"}, {"device_description", "laptop"},
                                             {"valid_to", "2030-01-01T00:00:00Z"}},
                                 false);
      layout->addWidget(credential);
      slider = credential->slider();
    }
    window.resize(353, 220);
    QVERIFY(ShowActive(&window));
    auto* target = window.findChild<QWidget*>(widget);
    QVERIFY(target);
    if (target != slider->face()) {
      slider->open();
      QVERIFY(SlideEnds(slider));
    }
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    const QImage unfocused = RenderOnWhite(target);
    QVERIFY(TabTo(target));
    const QImage focused = RenderOnWhite(target);
    QVERIFY(focused != unfocused);
    // The mark runs along the edge; the middle stays as it was.
    const QPoint middle(target->width() / 2, target->height() / 2);
    QCOMPARE(focused.pixel(middle), unfocused.pixel(middle));
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    QCOMPARE(RenderOnWhite(target), unfocused);
  }

  // The orange buttons' mark is white along the edge, clear on the orange.
  void orangeButtonMark() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("elsewhere"), &window);
    auto* orange = new ButtonPalvineForm(&window);
    orange->setText(QStringLiteral("Set up network profile"));
    orange->setMinimumHeight(40);
    layout->addWidget(elsewhere);
    layout->addWidget(orange);
    QVERIFY(ShowActive(&window));
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    const QPoint edge(FocusMark::kWidth, orange->height() / 2);
    const QColor unfocused = RenderOnWhite(orange).pixelColor(edge);
    QVERIFY2(unfocused.green() < 200, qPrintable(unfocused.name()));  // orange
    QVERIFY(TabTo(orange));
    const QColor focused = RenderOnWhite(orange).pixelColor(edge);
    QVERIFY2(focused.red() > 240 && focused.green() > 240 && focused.blue() > 240, qPrintable(focused.name()));
  }

  // Focus given by the mouse leaves no mark, as Qt's own frames do.
  void noMarkAfterClick() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new ProfileItemForm(&window);
    card->setProfile(QJsonObject{{"index", 0}, {"ssid", "net"}});
    layout->addWidget(card);
    QVERIFY(ShowActive(&window));
    card->toggleOptions(true);
    QVERIFY(SlideEnds(card->slider()));
    auto* refresh = card->findChild<QWidget*>("pushButtonRefresh");
    const QImage before = RenderOnWhite(refresh);
    refresh->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(refresh->hasFocus());
    QCOMPARE(RenderOnWhite(refresh), before);
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
