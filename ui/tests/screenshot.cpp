// Renders the window's screens to PNG files for review, in several locales.
// Usage: palvine-ui-screenshot <output folder> [locale...]
// scripts/screenshots runs it under Xvfb; every picture is taken from the X
// server's copy of the window, as a user would see it.
#include <QApplication>
#include <QLabel>
#include <QBoxLayout>
#include <QAbstractAnimation>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>
#include <cstdio>

#include "aboutscreenform.h"
#include "buttonpalvineform.h"
#include "buttonpalvineform2.h"
#include "fake_engine.h"
#include "initialanimationform.h"
#include "initialscreenform.h"
#include "logsender.h"
#include "mainwindow.h"
#include "processingscreenform.h"
#include "progressareaform.h"
#include "popupscreenform.h"
#include "popupscreenform2.h"
#include "cardslider.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "startup.h"
#include "stepareaform.h"

namespace {

// Keeps the event loop running for at least ms milliseconds, in passes of up to 10 ms each, so
// that timers, animations and repaints move on while the program waits.
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Takes the picture from the window system's copy of the native window, after events, a repaint
// and 150 ms of settling. It prints "wrote" or "FAILED" with the path, and returns false when the
// grab is empty or the file cannot be written.
bool Save(QWidget* window, const QDir& folder, const QString& name) {
  QApplication::processEvents();
  window->repaint();
  Settle(150);
  const QPixmap shot = window->screen()->grabWindow(window->winId());
  const QString path = folder.filePath(name + ".png");
  const bool saved = !shot.isNull() && shot.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

// A white window of the main window's width, as tall as the main window
// unless told otherwise.
QWidget* WhiteWindow(int height = 595) {
  // The caller owns the window. Its width of 353 matches the geometry that FillWindow gives.
  auto* window = new QWidget;
  window->setStyleSheet("background-color: rgb(255, 255, 255);");
  window->setFixedSize(353, height);
  return window;
}

// Placed as the main window places its screens and overlays: no layout, the
// whole area.
void FillWindow(QWidget* widget) { widget->setGeometry(0, 0, 353, 595); }

// Shows the window, then keeps the event loop running so that layouts and first paints are done
// before any picture is taken.
void ShowAndSettle(QWidget* window, int ms = 300) {
  window->show();
  Settle(ms);
}

// Polls every 20 ms until the slide animation stops, with no time limit. A slider whose animation
// never stops would hang the run.
void WaitForSlide(const CardSlider* slider) {
  while (slider->animation()->state() != QAbstractAnimation::Stopped) Settle(20);
}

// A white window the size of the main window, holding `screen` in a layout.
QWidget* Window(QWidget* screen) {
  // The screen is reparented into the window. The Maximum size policy keeps it from growing beyond
  // its size hint inside the layout.
  QWidget* window = WhiteWindow();
  auto* layout = new QHBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  screen->setParent(window);
  screen->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  layout->addWidget(screen);
  return window;
}

bool Consent(const QDir& folder, const QString& locale) {
  auto* screen = new InitialScreenForm;
  QWidget* window = Window(screen);
  ShowAndSettle(window);
  // The rings at counter 540: ring 1 nearly complete, ring 2 under way.
  auto* animation = screen->findChild<InitialAnimationForm*>();
  animation->hide();
  animation->show();
  // With the animation's own timer stopped, only the manual frames below advance it, so the
  // picture is the same on every run.
  animation->findChild<QTimer*>()->stop();
  // The loop runs 27 times, for c = 0, 20, … 520.
  for (int c = 0; c < 540; c += 20) animation->nextAnimationFrame();
  const bool saved = Save(window, folder, "consent_" + locale);
  delete window;
  return saved;
}

// The processing screen at 200 degrees, after a success (the animation run
// to its last frame), and after the failures -49 and -18.
bool Processing(const QDir& folder, const QString& locale) {
  // The result text handed to showResult together with each failure code.
  const char* failed = "{\n    \"result\": false\n}";
  bool saved = true;
  // Each state gets a new window and screen, so no state carries over from the one before.
  for (const char* state : {"200", "success", "-49", "-18"}) {
    QWidget* window = WhiteWindow();
    auto* screen = new ProcessingScreenForm(window);
    FillWindow(screen);
    window->show();
    // Starts every state from zero before moving to its own value.
    screen->setProgress(0);
    const QString name = QString::fromLatin1(state);
    if (name == QLatin1String("200")) {
      screen->setProgress(200);
    } else if (name == QLatin1String("success")) {
      screen->setProgress(360);
      auto* ring = screen->findChild<ProgressAreaForm*>();
      QElapsedTimer clock;
      clock.start();
      while (ring->frame() < ProgressAreaForm::kLastFrame && clock.elapsed() < 5000) Settle(50);
    } else {
      // A failure state passes its negative code both as the progress and as the result code.
      // "-49" gives -49.
      screen->setProgress(name.toInt());
      screen->showResult(failed, name.toInt());
    }
    Settle(300);
    // Save comes first in the expression so it always runs. Earlier failures only keep saved false
    // and never skip a picture.
    saved = Save(window, folder, "processing_" + name + "_" + locale) && saved;
    delete window;
  }
  return saved;
}

// The About screen, then the overlays above it, stacked as the main window
// stacks them.
bool AboutAndOverlays(const QDir& folder, const QString& locale) {
  QWidget* window = WhiteWindow();
  // Created before the overlays, so the overlays, as later siblings, are drawn above it.
  FillWindow(new AboutScreenForm(window));
  auto* popup = new PopupScreenForm(window);
  auto* popup2 = new PopupScreenForm2(window);
  for (QWidget* overlay : {static_cast<QWidget*>(popup), static_cast<QWidget*>(popup2)}) {
    FillWindow(overlay);
    overlay->hide();
  }
  ShowAndSettle(window);
  bool saved = Save(window, folder, "about_" + locale);
  popup->showConfirmation(true);
  saved = Save(window, folder, "delete_panel_" + locale) && saved;
  // The first overlay is hidden before the second one's questions are shown, and the second one is
  // hidden before the spinner, so each picture shows a single overlay.
  popup->hide();
  popup2->showRevokeDevice(true);
  saved = Save(window, folder, "revoke_device_" + locale) && saved;
  popup2->showRevokeCurrentDevice(true);
  saved = Save(window, folder, "revoke_current_device_" + locale) && saved;
  popup2->hide();
  popup->showSpinner(true);
  saved = Save(window, folder, "spinner_" + locale) && saved;
  delete window;
  return saved;
}

// The profile list: empty, then three cards (normal, expired, revoked), then
// with the first card's options open.
bool Profiles(const QDir& folder, const QString& locale) {
  // Times are relative to the moment of the run, so which card is expired or current does not
  // depend on the day it runs.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 day = 86400;
  const QString card = QStringLiteral(
      R"({"index": %1, "organization": "Acme", "friendlyname": "%2", "ssid": "%3", "updated": %4,
          "expires": %5, "isexpired": %6, "isauthfailed": false, "isrevoked": %7})");
  // The cards are Home, updated three days ago and expiring in 200 days; Campus, expired ten days
  // ago and flagged isexpired; and Lab, flagged isrevoked.
  const QString three =
      QStringLiteral(R"({"count": 3, "profiles": [%1, %2, %3]})")
          .arg(card.arg(0).arg("Home", "home-wifi").arg(now - 3 * day).arg(now + 200 * day).arg("false", "false"),
               card.arg(1).arg("Campus", "campus-secure").arg(now - 40 * day).arg(now - 10 * day).arg("true", "false"),
               card.arg(2).arg("Lab", "lab-net").arg(now - 9 * day).arg(now + 90 * day).arg("false", "true"));
  bool saved = true;
  // The list is set to empty before the screen is built, so the first picture is the empty view.
  fake_engine::SetText("Lib_ProfileList", R"({"count": 0, "profiles": null})");
  auto* screen = new ProfileScreenForm;
  QWidget* window = Window(screen);
  screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ShowAndSettle(window, 400);
  saved = Save(window, folder, "profiles_empty_" + locale) && saved;
  fake_engine::SetText("Lib_ProfileList", three.toStdString());
  // Only after the three-card text is set is the refresh timer started. The 400 ms that follow
  // come before the next picture.
  screen->startRefreshTimer();
  Settle(400);
  saved = Save(window, folder, "profiles_" + locale) && saved;
  ProfileItemForm* first = screen->cards().value(0);
  if (first) {
    first->toggleOptions(true);
    WaitForSlide(first->slider());
  }
  // Without a first card, saved becomes false and no picture is taken.
  saved = first && Save(window, folder, "profiles_open_" + locale) && saved;
  delete window;
  return saved;
}

// Presses and releases `key` on the focused widget, as the keyboard would.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Sends to the focused widget, or to the window when nothing has focus. The target is looked up
  // again for the release because the press, such as a Tab, may have moved the focus.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

// Tabs, at least once, until `widget` has the focus; false after too many.
bool TabTo(QWidget* window, QWidget* widget) {
  // At most 40 presses. The focus is checked only after each press, so a widget that already has
  // focus still gets one Tab first.
  for (int i = 0; i < 40; ++i) {
    Press(window, Qt::Key_Tab);
    if (widget->hasFocus()) return true;
  }
  return false;
}

// Seven profiles, more than the list shows at once: closed, with the last
// card open, and the keyboard's focus on the header, a card and its option
// buttons.
bool SevenProfiles(const QDir& folder, const QString& locale) {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 day = 86400;
  // Seven names, one for each card. Each one is used as both the friendly name and the SSID, and
  // the card at index 3 is marked revoked.
  const char* const ssids[] = {"home-wifi", "EduCorp-Secure", "campus-secure", "lab-net",
                               "guest", "Office 5G", "warehouse-iot"};
  QStringList cards;
  for (int i = 0; i < 7; ++i) {
    cards << QStringLiteral(
                 R"({"index": %1, "organization": "Acme", "friendlyname": "%2", "ssid": "%2", "updated": %3,
                     "expires": %4, "isexpired": false, "isauthfailed": false, "isrevoked": %5})")
                 .arg(i)
                 .arg(QLatin1String(ssids[i]))
                 .arg(now - i * 5 * day)
                 .arg(now + (100 + i) * day)
                 .arg(i == 3 ? "true" : "false");
  }
  fake_engine::SetText("Lib_ProfileList",
                       QStringLiteral(R"({"count": 7, "profiles": [%1]})").arg(cards.join(",")).toStdString());
  auto* screen = new ProfileScreenForm;
  QWidget* window = Window(screen);
  screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ShowAndSettle(window, 400);
  // The window is made active so that keyboard focus and Tab presses take effect in it.
  window->activateWindow();
  QApplication::setActiveWindow(window);
  Settle(200);
  bool saved = Save(window, folder, "profiles_seven_" + locale);
  ProfileItemForm* second = screen->cards().value(1);
  if (!second) return false;
  second->toggleOptions(true);
  WaitForSlide(second->slider());
  saved = Save(window, folder, "profiles_seven_open_" + locale) && saved;
  // The card is closed again and its slide awaited, so the focus pictures start from a closed
  // list.
  second->toggleOptions(false);
  WaitForSlide(second->slider());

  const struct {
    const char* name;
    const char* object;
  } stops[] = {{"sendlogs", "pushButtonsendLogs"}, {"card", "widgetCard"}};
  for (const auto& stop : stops) {
    auto* widget = screen->findChild<QWidget*>(QLatin1String(stop.object));
    // A missing widget or a failed Tab skips that picture and leaves saved false.
    saved = widget && TabTo(window, widget) && Save(window, folder, QStringLiteral("focus_%1_%2").arg(stop.name, locale)) && saved;
  }
  ProfileItemForm* first = screen->cards().value(0);
  // The last stop left the focus on a card, so Return acts on that card. The first card's slide is
  // then awaited.
  Press(window, Qt::Key_Return);
  WaitForSlide(first->slider());
  for (const char* button : {"pushButtonRefresh", "pushButtonDelete"}) {
    auto* widget = first->findChild<QWidget*>(QLatin1String(button));
    saved = widget && TabTo(window, widget) &&
            Save(window, folder, QStringLiteral("focus_%1_%2").arg(QString::fromLatin1(button).mid(10).toLower(), locale)) &&
            saved;
  }
  delete window;
  return saved;
}

// The About screen's Back button with the keyboard's focus.
bool AboutFocus(const QDir& folder, const QString& locale) {
  QWidget* window = WhiteWindow();
  FillWindow(new AboutScreenForm(window));
  ShowAndSettle(window);
  window->activateWindow();
  QApplication::setActiveWindow(window);
  Settle(200);
  auto* back = window->findChild<QWidget*>(QStringLiteral("pushButtonBack"));
  const bool saved = back && TabTo(window, back) && Save(window, folder, "focus_back_" + locale);
  delete window;
  return saved;
}

// The orange buttons with the keyboard's focus: the consent screen's Set up
// and the delete question's Delete.
bool OrangeFocus(const QDir& folder, const QString& locale) {
  bool saved = true;
  {
    QWidget* window = Window(new InitialScreenForm);
    ShowAndSettle(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    Settle(200);
    auto* setUp = window->findChild<QWidget*>(QStringLiteral("pushButtonAdd"));
    saved = setUp && TabTo(window, setUp) && Save(window, folder, "focus_setup_" + locale);
    delete window;
  }
  QWidget* window = WhiteWindow();
  auto* popup = new PopupScreenForm(window);
  FillWindow(popup);
  ShowAndSettle(window);
  window->activateWindow();
  QApplication::setActiveWindow(window);
  popup->showConfirmation(true);
  Settle(200);
  auto* ok = window->findChild<QWidget*>(QStringLiteral("pushButtonDeleteOK"));
  saved = ok && TabTo(window, ok) && Save(window, folder, "focus_delete_ok_" + locale) && saved;
  delete window;
  return saved;
}

// Ten profiles in the main window, scrolled to the top, after More and Back:
// the list stands where it stood.
bool ProfilesAfterMoreBack(const QDir& folder, const QString& locale) {
  QStringList cards;
  for (int i = 0; i < 10; ++i) {
    cards << QStringLiteral(
                 R"({"index": %1, "organization": "Acme", "friendlyname": "net-%1", "ssid": "net-%1",
                     "updated": %2, "expires": %3, "isexpired": false, "isauthfailed": false, "isrevoked": false})")
                 .arg(i)
                 .arg(QDateTime::currentSecsSinceEpoch() - i * 86400)
                 .arg(QDateTime::currentSecsSinceEpoch() + 200 * 86400);
  }
  fake_engine::SetText("Lib_ProfileList",
                       QStringLiteral(R"({"count": 10, "profiles": [%1]})").arg(cards.join(",")).toStdString());
  // One certificate for the current device, so that More has a list to show.
  fake_engine::SetText("Lib_SSCertificateList",
                       R"({"certificates":[{"device_identifier":"a","device_description":"Laptop",)"
                       R"("valid_to":"2099-01-01T00:00:00Z","revoked_at":"0001-01-01T00:00:00Z",)"
                       R"("current_device":true}]})");
  auto* window = new MainWindow;
  ShowAndSettle(window, 400);
  auto* list = window->findChild<ProfileScreenForm*>();
  ProfileItemForm* second = list ? list->cards().value(1) : nullptr;
  bool saved = false;
  if (second) {
    second->toggleOptions(true);
    WaitForSlide(second->slider());
    // More is clicked on the opened second card. Back is then clicked on the credential screen,
    // and 600 ms pass before the picture.
    second->findChild<QPushButton*>(QStringLiteral("pushButtonMore"))->click();
    Settle(300);
    window->findChild<SelfServiceForm*>()->findChild<QPushButton*>(QStringLiteral("pushButtonBack2"))->click();
    Settle(600);
    saved = Save(window, folder, "profiles_after_more_back_" + locale);
  }
  delete window;
  fake_engine::SetText("Lib_SSCertificateList", "");
  return saved;
}

// Ten (or five) profiles in the main window, as the person's place goes: a
// low card's Delete question answered Cancel by the keyboard, More then Back
// by the keyboard, and the list after an add with its new card last.
bool PersonPlace(const QDir& folder, const QString& locale) {
  // The card at index i was updated count − i days ago. With ten cards, card 0 dates from ten days
  // ago and card 9 from one day ago. The count call is set to match the list.
  auto profiles = [](int count) {
    QStringList cards;
    for (int i = 0; i < count; ++i) {
      cards << QStringLiteral(
                   R"({"index": %1, "organization": "Acme", "friendlyname": "net-%1", "ssid": "net-%1",
                       "updated": %2, "expires": %3, "isexpired": false, "isauthfailed": false, "isrevoked": false})")
                   .arg(i)
                   .arg(QDateTime::currentSecsSinceEpoch() - (count - i) * 86400)
                   .arg(QDateTime::currentSecsSinceEpoch() + 200 * 86400);
    }
    fake_engine::SetText("Lib_ProfileList", QStringLiteral(R"({"count": %1, "profiles": [%2]})")
                                                .arg(count)
                                                .arg(cards.join(","))
                                                .toStdString());
    fake_engine::SetNumber("Lib_ProfileCount", count);
  };
  // Shows and activates the main window so that key presses reach it, then returns its profile
  // list.
  auto shown = [](MainWindow* window) {
    ShowAndSettle(window, 400);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    Settle(200);
    return window->findChild<ProfileScreenForm*>();
  };
  // true scrolls to the bottom; false scrolls to half of the maximum.
  auto scrollTo = [](ProfileScreenForm* list, bool end) {
    QScrollBar* bar = list->findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(end ? bar->maximum() : bar->maximum() / 2);
    Settle(100);
  };
  // Opens the card by the keyboard and presses one of its buttons there.
  auto pressOnCard = [](MainWindow* window, ProfileItemForm* card, const char* button) {
    // Returns false without pressing anything when the card, its face or the named button is
    // missing.
    QWidget* face = card ? card->findChild<QWidget*>(QStringLiteral("widgetCard")) : nullptr;
    auto* target = card ? card->findChild<QWidget*>(QLatin1String(button)) : nullptr;
    if (!face || !target) return false;
    // The focus reason mimics arriving by Tab before Return opens the card.
    face->setFocus(Qt::TabFocusReason);
    Press(window, Qt::Key_Return);
    WaitForSlide(card->slider());
    if (!TabTo(window, target)) return false;
    Press(window, Qt::Key_Space);
    return true;
  };
  bool saved = true;
  profiles(10);
  fake_engine::SetText("Lib_SSCertificateList",
                       R"({"certificates":[{"device_identifier":"a","device_description":"Laptop",)"
                       R"("valid_to":"2099-01-01T00:00:00Z","revoked_at":"0001-01-01T00:00:00Z",)"
                       R"("current_device":true}]})");
  {
    auto* window = new MainWindow;
    ProfileScreenForm* list = shown(window);
    scrollTo(list, true);
    // Card 9 is the last of ten, and the list was scrolled to the bottom to reach it.
    if (pressOnCard(window, list->cards().value(9), "pushButtonDelete")) {
      Settle(200);
      saved = Save(window, folder, "place_delete_question_low_" + locale) && saved;
      Press(window, Qt::Key_Escape);
      saved = Save(window, folder, "place_after_cancel_" + locale) && saved;
    } else {
      saved = false;
    }
    delete window;
  }
  {
    auto* window = new MainWindow;
    ProfileScreenForm* list = shown(window);
    scrollTo(list, false);
    // Card 5 lies in the middle of the list, which was scrolled to half its range.
    if (pressOnCard(window, list->cards().value(5), "pushButtonMore")) {
      Settle(300);
      auto* back = window->findChild<SelfServiceForm*>()->findChild<QWidget*>(QStringLiteral("pushButtonBack2"));
      saved = TabTo(window, back) && saved;
      Press(window, Qt::Key_Space);
      Settle(600);  // the list's reload too
      saved = Save(window, folder, "place_after_more_back_" + locale) && saved;
    } else {
      saved = false;
    }
    delete window;
  }
  {
    // More that does not load on a low card, by the keyboard: the list
    // with its toast, then the place the toast gives back once it has gone.
    fake_engine::SetText("Lib_SSCertificateList", "not a list");
    auto* window = new MainWindow;
    ProfileScreenForm* list = shown(window);
    scrollTo(list, true);
    if (pressOnCard(window, list->cards().value(8), "pushButtonMore")) {
      Settle(600);  // the list's reload too
      saved = Save(window, folder, "place_more_failed_toast_" + locale) && saved;
      for (auto* toast : window->findChildren<QLabel*>(QStringLiteral("toast"))) {
        // Restarting each toast's timer with a zero interval makes it fire on the next pass of the
        // event loop instead of after its full interval.
        if (auto* timer = toast->findChild<QTimer*>()) timer->start(0);
      }
      Settle(1400);  // the fade
      saved = Save(window, folder, "place_after_toast_" + locale) && saved;
    } else {
      saved = false;
    }
    delete window;
  }
  // For 10 and for 5: the window is built with one card fewer, the list is then set to the full
  // count, and the add success is invoked by name through the meta-object, so the reload brings in
  // one new card last.
  for (int count : {10, 5}) {
    profiles(count - 1);
    auto* window = new MainWindow;
    ProfileScreenForm* list = shown(window);
    scrollTo(list, false);
    profiles(count);
    window->showScreen(MainWindow::ScreenProcessing);
    QMetaObject::invokeMethod(window, "on_AddProfileSuccess");
    Settle(600);
    saved = Save(window, folder, QStringLiteral("place_after_add_%1_").arg(count) + locale) && saved;
    delete window;
  }
  // The certificate list is reset for the scenarios that follow.
  fake_engine::SetText("Lib_SSCertificateList", "");
  return saved;
}

// The main window as it starts (profile list), with the reconnect toast, with
// the toast of a list changed elsewhere, and busy behind the spinner.
bool MainWindowShots(const QDir& folder, const QString& locale) {
  // Fixed timestamps here rather than ones relative to the run.
  fake_engine::SetText("Lib_ProfileList",
                       R"({"count": 1, "profiles": [{"index": 0, "organization": "Acme", "friendlyname": "Home",
                           "ssid": "home-wifi", "updated": 1749981600, "expires": 1785920400,
                           "isexpired": false, "isauthfailed": false, "isrevoked": false}]})");
  auto* window = new MainWindow;
  ShowAndSettle(window, 400);
  bool saved = Save(window, folder, "window_" + locale);
  window->showToast(QStringLiteral("Your device will try to reconnect to the internet using one of the installed "
                                   "network profile.\n\nYou may exit the app."),
                    10000);
  saved = Save(window, folder, "window_toast_" + locale) && saved;
  // The toast of a profile list changed by another process, alone.
  qDeleteAll(window->findChildren<QLabel*>(QStringLiteral("toast")));
  window->showToast(
      QCoreApplication::translate("MainWindow", "The list of network profiles has changed. Please try again."), 10000);
  saved = Save(window, folder, "window_list_changed_" + locale) && saved;
  window->showSpinner(true);
  saved = Save(window, folder, "window_busy_" + locale) && saved;
  window->showSpinner(false);
  delete window;
  return saved;
}

// Taken once, not per locale, so the file names carry no locale. There are three rows, each with a
// primary and a secondary button.
bool Buttons(const QDir& folder) {
  auto* sheet = new QWidget;
  sheet->setStyleSheet("background-color: rgb(255, 255, 255);");
  auto* column = new QVBoxLayout(sheet);
  QPushButton* hovered[2] = {};
  for (const char* state : {"normal", "pressed", "hover"}) {
    auto* row = new QHBoxLayout;
    QPushButton* buttons[2] = {new ButtonPalvineForm(sheet), new ButtonPalvineForm2(sheet)};
    for (QPushButton* button : buttons) {
      button->setText(QString::fromLatin1(state));
      button->setMinimumSize(0, 37);
      // setDown draws the pressed look without any mouse event.
      if (QLatin1String(state) == QLatin1String("pressed")) button->setDown(true);
      row->addWidget(button);
    }
    // Only the hover row's buttons are kept, for the pointer to visit.
    if (QLatin1String(state) == QLatin1String("hover")) std::copy(buttons, buttons + 2, hovered);
    column->addLayout(row);
  }
  ShowAndSettle(sheet);
  // Hover needs the pointer itself over the button.
  bool saved = true;
  const char* names[2] = {"buttons_hover_primary", "buttons_hover_secondary"};
  for (int i = 0; i < 2; ++i) {
    // Moves the real pointer to the centre of the button, in global coordinates.
    QCursor::setPos(hovered[i]->mapToGlobal(hovered[i]->rect().center()));
    Settle(200);
    saved = Save(sheet, folder, names[i]) && saved;
  }
  // The pointer is moved back to the corner so that no later screen is drawn hovered.
  QCursor::setPos(0, 0);
  delete sheet;
  return saved;
}

// The question after a failed mailing; its Cancel ends the send.
bool SendLogsQuestion(const QDir& folder, const QString& locale) {
  // The send is set up so that the mailing fails, which brings up the question.
  fake_engine::SetNumber("Lib_SendLogs", 1);
  LogSender::mailProgram = QStringLiteral("/bin/false");
  bool saved = false;
  QTimer poll;
  // The timer polls every 20 ms for the active modal message box. It is stopped on the first box
  // found, so only one picture is taken before the box is rejected.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    saved = Save(box, folder, "send_logs_question_" + locale);
    box->reject();
  });
  poll.start(20);
  LogSender sender;
  QEventLoop loop;
  QObject::connect(&sender, &LogSender::finished, &loop, &QEventLoop::quit);
  // The local loop runs only when the send started and is still running, and it ends on finished.
  // Otherwise saved is returned as it stands, normally false.
  if (sender.send() && sender.running()) loop.exec();
  return saved;
}

// The step indicator as the processing screen holds it: under way, complete,
// and after the failure codes -49 and -18.
bool Steps(const QDir& folder, const QString& locale) {
  QWidget* window = WhiteWindow(150);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* steps = new StepAreaForm(window);
  steps->setMinimumSize(352, 150);
  layout->addWidget(steps);
  ShowAndSettle(window);
  bool saved = true;
  for (int v : {0, 200, 360}) {
    steps->setProgress(v);
    saved = Save(window, folder, QString("steps_%1_%2").arg(v).arg(locale)) && saved;
  }
  for (int code : {-49, -18}) {
    // Each failure starts from zero. The failed step is the positive code, so -49 gives
    // setFailedAt(49) and the file steps_failed49_<locale>.
    steps->setProgress(0);
    steps->setProgress(code);
    steps->setFailedAt(-code);
    saved = Save(window, folder, QString("steps_failed%1_%2").arg(-code).arg(locale)) && saved;
  }
  delete window;
  return saved;
}

// The credential card's five states (valid, expired, this device valid and
// expired, revoked) on a fixed clock, closed and with two of them open.
bool CredentialCards(const QDir& folder, const QString& locale) {
  // The months follow the locale, as they follow the system locale in use.
  QLocale::setDefault(QLocale(locale));
  // A fixed clock, so the same cards count as expired on every run.
  const QDateTime now(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC);
  const struct {
    const char* json;
    bool current;
  } cards[] = {
      {R"({"device_identifier": "a", "device_description": "Anna's laptop", "valid_to": "2026-01-31T23:00:00Z"})",
       false},
      {R"({"device_identifier": "b", "device_description": "Old phone", "valid_to": "2025-05-02T08:15:30Z"})", false},
      {R"({"device_identifier": "c", "device_description": "This computer", "valid_to": "2026-03-01T12:00:00+02:00"})",
       true},
      {R"({"device_identifier": "d", "device_description": "This computer", "valid_to": "2025-06-01T00:00:00Z"})", true},
      {R"({"device_identifier": "e", "device_description": "Tablet", "valid_to": "2026-01-31T23:00:00Z",
           "revoked_at": "2025-06-10T08:30:00Z"})",
       false},
  };
  QWidget* window = WhiteWindow(5 * 126 + 12);
  auto* layout = new QVBoxLayout(window);
  layout->setSpacing(6);
  QList<SelfServiceItemForm*> shown;
  for (const auto& card : cards) {
    auto* form = new SelfServiceItemForm(window);
    form->setCertificate(QJsonDocument::fromJson(card.json).object(), card.current, now);
    layout->addWidget(form);
    shown << form;
  }
  ShowAndSettle(window);
  bool saved = Save(window, folder, "credential_cards_" + locale);
  // The first and last cards, valid and revoked, are opened, and each slide is awaited before the
  // picture.
  for (SelfServiceItemForm* card : {shown[0], shown[4]}) {
    card->animateOptions(true);
    WaitForSlide(card->slider());
  }
  saved = Save(window, folder, "credential_cards_open_" + locale) && saved;
  delete window;
  QLocale::setDefault(QLocale::system());
  return saved;
}

// The credential list: this device first, another device, one revoked; a
// long SSID holding a line break with a long device name, closed and with
// that card open; then a profile without credentials (the empty view).
bool CredentialList(const QDir& folder, const QString& locale) {
  QLocale::setDefault(QLocale(locale));
  const QDateTime now(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC);
  const char* list =
      R"({"certificates":[)"
      R"({"device_identifier":"a","device_description":"Anna's laptop","valid_to":"2026-01-31T23:00:00Z",)"
      R"("revoked_at":"0001-01-01T00:00:00Z","current_device":false},)"
      R"({"device_identifier":"me","device_description":"This computer","valid_to":"2025-12-01T12:00:00Z",)"
      R"("revoked_at":"0001-01-01T00:00:00Z","current_device":true},)"
      R"({"device_identifier":"t","device_description":"Tablet","valid_to":"2025-11-01T08:00:00Z",)"
      R"("revoked_at":"2025-06-10T08:30:00Z","current_device":false}]})";
  const char* longList =
      R"({"certificates":[)"
      R"({"device_identifier":"w","device_description":"Wireless-adapter-4F2A9C0B7D1E of the third floor meeting )"
      R"(room, beside the window","valid_to":"2026-01-31T23:00:00Z","revoked_at":"0001-01-01T00:00:00Z",)"
      R"("current_device":false},)"
      R"({"device_identifier":"me","device_description":"This computer","valid_to":"2025-12-01T12:00:00Z",)"
      R"("revoked_at":"0001-01-01T00:00:00Z","current_device":true}]})";
  bool saved = true;
  // Three passes: the plain list, the long list and the empty list. Their suffixes also name the
  // files: credentials_, credentials_long_ and credentials_empty_.
  for (const char* state : {"", "_long", "_empty"}) {
    const QLatin1String name(state);
    fake_engine::SetText("Lib_SSCertificateList",
                         name == QLatin1String("_empty") ? R"({"certificates":[]})"
                         : name == QLatin1String("_long") ? longList
                                                          : list);
    QWidget* window = WhiteWindow();
    auto* screen = new SelfServiceForm(window);
    FillWindow(screen);
    // The screen is given a fixed clock and a busy check that always answers false.
    screen->setClock([now] { return now; });
    screen->setBusyCheck([] { return false; });
    screen->setProfileIndex(0);
    screen->setSsidText(name == QLatin1String("_long") ? QStringLiteral("DemoCorp-Secure\nCampus Wireless")
                                                       : QStringLiteral("home-wifi"));
    ShowAndSettle(window, 400);
    saved = Save(window, folder, QStringLiteral("credentials%1_").arg(name) + locale) && saved;
    // Only the long pass opens a card, and only when it has at least one; the last card is the one
    // opened.
    if (name == QLatin1String("_long") && !screen->cards().isEmpty()) {
      SelfServiceItemForm* card = screen->cards().last();
      card->animateOptions(true);
      WaitForSlide(card->slider());
      saved = Save(window, folder, QStringLiteral("credentials_long_open_") + locale) && saved;
    }
    delete window;
  }
  QLocale::setDefault(QLocale::system());
  return saved;
}

}  // namespace

// Exit codes: 2 for usage, 1 when any picture failed, 0 when every one was written.
int main(int argc, char** argv) {
  Q_INIT_RESOURCE(palvine_ui);
  // This attribute must be set before the QApplication is constructed.
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [locale...]\n", argv[0]);
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  // Creates the output folder and any missing parents.
  folder.mkpath(".");
  QStringList locales;
  for (int i = 2; i < argc; ++i) locales << QString::fromLocal8Bit(argv[i]);
  // Without locales on the command line, all eight listed here are rendered.
  if (locales.isEmpty()) locales = QStringList{"en_US", "de_DE", "ar_SA", "ja_JP", "hi_IN", "ru_RU", "ko_KR", "zh_CN"};

  bool ok = Buttons(folder);
  for (const QString& locale : locales) {
    // As the start-up does: the catalogue of the locale, right to left for Arabic.
    QTranslator translator;
    const QString name = "palvine-ui_" + locale;
    // When the catalogue fails to load, nothing is installed and the screens stay untranslated.
    const bool loaded = translator.load(":/i18n/" + name);
    if (loaded) QApplication::installTranslator(&translator);
    // Qt's own texts (the question's buttons) in the same language.
    const std::unique_ptr<QTranslator> qtTranslator = installQtCatalogue(loaded ? locale : QString());
    // Right to left only for a loaded Arabic catalogue: ar_SA gives a name containing "_ar_".
    QApplication::setLayoutDirection(loaded && name.contains("_ar_") ? Qt::RightToLeft : Qt::LeftToRight);
    // Each scenario runs even after an earlier one fails, because ok is on the right of &&.
    ok = Consent(folder, locale) && ok;
    ok = Processing(folder, locale) && ok;
    ok = Steps(folder, locale) && ok;
    ok = AboutAndOverlays(folder, locale) && ok;
    ok = Profiles(folder, locale) && ok;
    ok = SevenProfiles(folder, locale) && ok;
    ok = AboutFocus(folder, locale) && ok;
    ok = OrangeFocus(folder, locale) && ok;
    ok = ProfilesAfterMoreBack(folder, locale) && ok;
    ok = PersonPlace(folder, locale) && ok;
    ok = CredentialCards(folder, locale) && ok;
    ok = CredentialList(folder, locale) && ok;
    ok = MainWindowShots(folder, locale) && ok;
    ok = SendLogsQuestion(folder, locale) && ok;
    // The translator is removed before it goes out of scope at the end of this pass.
    if (loaded) QApplication::removeTranslator(&translator);
    QApplication::removeTranslator(qtTranslator.get());
  }
  return ok ? 0 : 1;
}
