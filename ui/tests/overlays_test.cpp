// The two overlays (confirmation panels and busy spinner): names the window
// binds, spoken names, visibility and focus, the veil, the keyboard kept
// inside, and the spinner's counter, arc and frame rate.
#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

#include "confirmationform.h"
#include "confirmationform2.h"
#include "popupscreenform.h"
#include "popupscreenform2.h"
#include "spinnerform.h"
#include "ui_test_support.h"

// Registers SpinnerForm::Arc as a metatype, so that arcAt_data can declare a column of that type
// with QTest::addColumn and carry it in its rows.
Q_DECLARE_METATYPE(SpinnerForm::Arc)

namespace {

// The delete message that panelTexts expects unchanged in every locale, including de_DE, ar_SA and
// zh_CN, because no catalogue translates it.
const char kDeleteMessage[] = "Your device will no longer connect to this network.";
// A freshly built ConfirmationForm2 is expected to show this wording, which ends in a full stop;
// panelTexts therefore adds no stop of its own before " Revoke button.".
const char kRevokeMessage[] =
    "The selected device will no longer be able to connect to the network. To reconnect to the network please "
    "reprovision the device.";
// The wording expected after showRevokeDevice. It has no final stop, so revokeWording expects the
// spoken name to insert ". " between the message and the buttons.
const char kRevokeDeviceMessage[] =
    "The selected device will no longer be able to connect to the network. To reconnect to the network please "
    "reprovision the device";
// The wording expected after showRevokeCurrentDevice. It differs from the other device's wording
// in "current" and in the comma after "network".
const char kRevokeCurrentMessage[] =
    "The current device will no longer be able to connect to the network. To reconnect to the network, please "
    "reprovision the device";

// Stands in for the main window: a screen with two buttons beneath the two
// overlays, created in the window's order, and the panels' buttons bound to
// its slots by name.
class OverlayHost : public QWidget {
  Q_OBJECT

 public:
  // Creation order sets the stacking. The screen comes first, then popup, then popup2, so each
  // overlay lies above the screen's buttons. connectSlotsByName runs last because it looks only at
  // children that already exist.
  OverlayHost() {
    // A white base gives the veil pixel in layoutInTheWindow a known colour to be blended over.
    setStyleSheet("background-color: rgb(255, 255, 255);");
    // layoutInTheWindow's expected numbers come from this size. A right edge of 342 leaves 10 px
    // of 353, and a centre of 297 sits in the middle of 595.
    resize(353, 595);
    auto* screen = new QWidget(this);
    screen->setObjectName("screenBeneath");
    screen->setGeometry(0, 0, 353, 595);
    beneath = new QPushButton("Beneath", screen);
    beneath->setObjectName("pushButtonBeneath");
    beneath->setGeometry(20, 20, 120, 30);
    // Under the delete panel's OK button.
    auto* low = new QPushButton("Low", screen);
    low->setObjectName("pushButtonLow");
    low->setGeometry(20, 480, 120, 30);
    // Only this button is counted. Every veil and keyboard test expects the count to stay at zero
    // while an overlay is up.
    connect(beneath, &QPushButton::clicked, this, [this] { ++beneathClicks; });
    popup = new PopupScreenForm(this);
    popup->setObjectName("popupScreen");
    popup2 = new PopupScreenForm2(this);
    popup2->setObjectName("popupScreen2");
    // Both overlays cover the whole window and start hidden. A Run step must show one before it
    // can veil anything.
    for (QWidget* overlay : {static_cast<QWidget*>(popup), static_cast<QWidget*>(popup2)}) {
      overlay->setGeometry(0, 0, 353, 595);
      overlay->hide();
    }
    // Binds each on_<objectName>_clicked slot below to the descendant button of that name, however
    // deep that button sits inside an overlay.
    QMetaObject::connectSlotsByName(this);
  }

  // The search is recursive and returns null for an unknown name. Callers dereference the result
  // without checking it.
  QWidget* overlay(const QString& name) { return findChild<QWidget*>(name); }

  PopupScreenForm* popup;
  PopupScreenForm2* popup2;
  QPushButton* beneath;
  int beneathClicks = 0;
  // Counts the arrivals at each slot, keyed by name. An equality check against a one-entry map
  // therefore catches a double binding as 2 and a wrong binding as an extra key.
  QMap<QString, int> reached;

 private slots:
  // The slot names must match the panels' button object names exactly, or the binding by name
  // silently connects nothing.
  void on_pushButtonDeleteOK_clicked() { ++reached["DeleteOK"]; }
  void on_pushButtonDeleteCancel_clicked() { ++reached["DeleteCancel"]; }
  void on_pushButtonRevokeOK_clicked() { ++reached["RevokeOK"]; }
  void on_pushButtonRevokeCancel_clicked() { ++reached["RevokeCancel"]; }
};

// Runs a step such as "popup.confirm.on" or "popup2.current.off".
void Run(OverlayHost& host, const QString& step) {
  // A step needs three dot-separated parts. Any first part other than "popup" goes to popup2, and
  // any third part other than "on" means false. For example, "popup2.current.off" calls
  // showRevokeCurrentDevice(false).
  const QStringList parts = step.split('.');
  const bool on = parts[2] == QLatin1String("on");
  if (parts[0] == QLatin1String("popup")) {
    if (parts[1] == QLatin1String("confirm")) host.popup->showConfirmation(on);
    if (parts[1] == QLatin1String("spinner")) host.popup->showSpinner(on);
    // "hide" ignores the third part, so "popup.hide.on" and "popup.hide.off" both just hide the
    // overlay.
    if (parts[1] == QLatin1String("hide")) host.popup->hide();
  } else {
    if (parts[1] == QLatin1String("device")) host.popup2->showRevokeDevice(on);
    if (parts[1] == QLatin1String("current")) host.popup2->showRevokeCurrentDevice(on);
    if (parts[1] == QLatin1String("spinner")) host.popup2->showSpinner(on);
    if (parts[1] == QLatin1String("hide")) host.popup2->hide();
  }
}

// The name of the focus widget, or of its nearest named ancestor.
QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  // When no widget has focus, focusWidget is null. "(none)" keeps a failing comparison readable
  // instead of crashing.
  return focus ? focus->objectName() : QStringLiteral("(none)");
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  // Installs itself as an event filter on the widget, so it sees that widget's events before the
  // widget does.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false lets every event, paints included, through unchanged, so counting does not
    // alter drawing.
    return false;
  }
};

// Gives the point at the given angle on a circle of the given radius around (40, 40), the centre
// of an 80×80 spinner. Degrees run counterclockwise from 3 o'clock, and y is subtracted because
// screen y grows downward. For example, 90° at radius 35 gives (40, 5).
QPoint ArcPoint(qreal degrees, qreal radius) {
  const qreal r = qDegreesToRadians(degrees);
  return QPoint(qRound(40 + radius * std::cos(r)), qRound(40 - radius * std::sin(r)));
}

}  // namespace

class OverlaysTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test function.
  void initTestCase() { InitUiResources(); }

  // Each row lists an overlay's descendant widgets as objectName:className, in the order
  // findChildren returns them, where every widget comes before its own children.
  void namesTheWindowBindsTo_data() {
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("delete overlay")
        << "popupScreen"
        << QStringList{"widget:QWidget",
                       "confirm:ConfirmationForm",
                       "frame:QFrame",
                       "label_2:QLabel",
                       "label:QLabel",
                       "pushButtonDeleteOK:ButtonPalvineForm",
                       "focusMark:FocusMark",
                       "pushButtonDeleteCancel:ButtonPalvineForm2",
                       "spinner:SpinnerForm"};
    QTest::newRow("revoke overlay")
        << "popupScreen2"
        << QStringList{"widget:QWidget",
                       "confirm2:ConfirmationForm2",
                       "frame:QFrame",
                       "label_2:QLabel",
                       "label:QLabel",
                       "pushButtonRevokeOK:ButtonPalvineForm",
                       "focusMark:FocusMark",
                       "pushButtonRevokeCancel:ButtonPalvineForm2",
                       "spinner:SpinnerForm"};
  }

  // Widgets in creation order: the binding by name takes the first match.
  void namesTheWindowBindsTo() {
    QFETCH(QString, overlay);
    QFETCH(QStringList, children);
    OverlayHost host;
    QStringList found;
    for (QWidget* child : host.overlay(overlay)->findChildren<QWidget*>()) {
      found << child->objectName() + ":" + child->metaObject()->className();
    }
    // The two overlays share every name except the panel's and the buttons'. So the four host
    // slots can only ever bind to buttons under one overlay.
    QCOMPARE(found, children);
  }

  void defaultObjectNames() {
    // Each default-constructed form is expected to name itself after its class, and the spinner to
    // carry the window title "Form".
    QCOMPARE(ConfirmationForm().objectName(), QStringLiteral("ConfirmationForm"));
    QCOMPARE(ConfirmationForm2().objectName(), QStringLiteral("ConfirmationForm2"));
    QCOMPARE(PopupScreenForm().objectName(), QStringLiteral("PopupScreenForm"));
    QCOMPARE(PopupScreenForm2().objectName(), QStringLiteral("PopupScreenForm2"));
    QCOMPARE(SpinnerForm().objectName(), QStringLiteral("SpinnerForm"));
    QCOMPARE(SpinnerForm().windowTitle(), QStringLiteral("Form"));
  }

  void panelTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("revoke");
    QTest::addColumn<QStringList>("texts");  // title, message, OK, Cancel
    QTest::addColumn<QString>("spoken");
    // The spoken name joins the title, the message and each button's text plus " button." with
    // single spaces. "?" already ends a sentence, so no stop is added after the title.
    QTest::newRow("delete, en_US")
        << "en_US" << false << QStringList{"Delete Profile?", kDeleteMessage, "Delete", "Cancel"}
        << "Delete Profile? Your device will no longer connect to this network. Delete button. Cancel button.";
    // Title and buttons translated; the message is in no catalogue.
    QTest::newRow("delete, de_DE")
        << "de_DE" << false << QStringList{"Profil löschen?", kDeleteMessage, "Löschen", "Abbrechen"}
        << "Profil löschen? Your device will no longer connect to this network. Löschen button. Abbrechen button.";
    QTest::newRow("revoke, en_US") << "en_US" << true << QStringList{"Revoke Device?", kRevokeMessage, "Revoke", "Cancel"}
                                   << QStringLiteral("Revoke Device? %1 Revoke button. Cancel button.").arg(kRevokeMessage);
    QTest::newRow("revoke, de_DE") << "de_DE" << true
                                   << QStringList{"Revoke Device?", kRevokeMessage, "Revoke", "Abbrechen"}
                                   << QStringLiteral("Revoke Device? %1 Revoke button. Abbrechen button.").arg(kRevokeMessage);
    QTest::newRow("delete, ar_SA")
        << "ar_SA" << false << QStringList{"حذف ملف التعريف؟", kDeleteMessage, "حذف", "إلغاء"}
        << QStringLiteral("حذف ملف التعريف؟ %1 حذف button. إلغاء button.").arg(kDeleteMessage);
    // A full-width question mark is a stop of its own: no ". " after it.
    QTest::newRow("delete, zh_CN")
        << "zh_CN" << false << QStringList{"删除配置文件？", kDeleteMessage, "删除", "取消"}
        << QStringLiteral("删除配置文件？ %1 删除 button. 取消 button.").arg(kDeleteMessage);
  }

  void panelTexts() {
    QFETCH(QString, locale);
    QFETCH(bool, revoke);
    QFETCH(QStringList, texts);
    QFETCH(QString, spoken);
    // The catalogue is installed before the panel is built. It stays in place for the whole row
    // because it lives until the function returns.
    const InstalledCatalogue catalogue(locale);
    QVERIFY(catalogue.loaded());
    // The unique_ptr deletes the panel at the end of each row. The cast gives both branches of the
    // conditional a common type.
    std::unique_ptr<QWidget> panel(revoke ? static_cast<QWidget*>(new ConfirmationForm2)
                                          : static_cast<QWidget*>(new ConfirmationForm));
    // The size check guards the indexing below. The OK button is created before Cancel, so
    // buttons[0] is OK, matching the order of the texts column.
    const auto buttons = panel->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 2);
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE((QStringList{panel->findChild<QLabel*>("label_2")->text(), panel->findChild<QLabel*>("label")->text(),
                          buttons[0]->text(), buttons[1]->text()}),
             texts);
    QCOMPARE(SpokenName(panel.get()), spoken);
  }

  void revokeWording_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("another device") << QStringList{"popup2.device.on"} << "Revoke Device?" << kRevokeDeviceMessage;
    QTest::newRow("this device") << QStringList{"popup2.current.on"} << "Revoke Current Device?"
                                 << kRevokeCurrentMessage;
    // Going back from the current device to another device must restore both title and message.
    // Each show call is therefore expected to set both, not rely on what was shown last.
    QTest::newRow("this device, then another")
        << QStringList{"popup2.current.on", "popup2.hide.on", "popup2.device.on"} << "Revoke Device?"
        << kRevokeDeviceMessage;
    QTest::newRow("another device, then this")
        << QStringList{"popup2.device.on", "popup2.hide.on", "popup2.current.on"} << "Revoke Current Device?"
        << kRevokeCurrentMessage;
  }

  // The spoken name follows the wording shown, in every order of use; the
  // message, which has no final stop of its own, is closed by one before the
  // buttons.
  void revokeWording() {
    QFETCH(QStringList, steps);
    QFETCH(QString, title);
    QFETCH(QString, message);
    OverlayHost host;
    // Each row starts from a fresh host, so no wording carries over between rows.
    for (const QString& step : steps) Run(host, step);
    auto* panel = host.findChild<ConfirmationForm2*>("confirm2");
    QCOMPARE(panel->findChild<QLabel*>("label_2")->text(), title);
    QCOMPARE(panel->findChild<QLabel*>("label")->text(), message);
    // For "another device" this gives "Revoke Device? The selected … reprovision the device.
    // Revoke button. Cancel button.". The buttons stay untranslated because no catalogue is
    // installed here.
    QCOMPARE(SpokenName(panel), title + " " + message + ". Revoke button. Cancel button.");
  }

  void visibilityAndFocus_data() {
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("overlayShown");
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<bool>("spinnerShown");
    // Holds the objectName expected of the focus widget. "popupScreen" means the overlay itself
    // holds focus while only its spinner shows.
    QTest::addColumn<QString>("focus");
    QTest::newRow("delete panel") << "popupScreen" << QStringList{"popup.confirm.on"} << true << true << false
                                  << "confirm";
    // Switching off what was never on leaves the overlay hidden and focus where the test put it.
    QTest::newRow("delete panel off") << "popupScreen" << QStringList{"popup.confirm.off"} << false << false << false
                                      << "pushButtonBeneath";
    QTest::newRow("delete panel on, off") << "popupScreen" << QStringList{"popup.confirm.on", "popup.confirm.off"}
                                          << false << false << false << "pushButtonBeneath";
    QTest::newRow("spinner") << "popupScreen" << QStringList{"popup.spinner.on"} << true << false << true
                             << "popupScreen";
    QTest::newRow("spinner on, off") << "popupScreen" << QStringList{"popup.spinner.on", "popup.spinner.off"} << false
                                     << false << false << "pushButtonBeneath";
    // The later call wins in both orders. The spinner replaces the panel, and the panel replaces
    // the spinner.
    QTest::newRow("panel, then spinner") << "popupScreen" << QStringList{"popup.confirm.on", "popup.spinner.on"}
                                         << true << false << true << "popupScreen";
    QTest::newRow("spinner, then panel") << "popupScreen" << QStringList{"popup.spinner.on", "popup.confirm.on"}
                                         << true << true << false << "confirm";
    QTest::newRow("revoke another device") << "popupScreen2" << QStringList{"popup2.device.on"} << true << true
                                           << false << "confirm2";
    QTest::newRow("revoke this device") << "popupScreen2" << QStringList{"popup2.current.on"} << true << true << false
                                        << "confirm2";
    QTest::newRow("revoke panel hidden") << "popupScreen2" << QStringList{"popup2.device.on", "popup2.hide.on"}
                                         << false << false << false << "pushButtonBeneath";
    QTest::newRow("revoke overlay spinner") << "popupScreen2" << QStringList{"popup2.spinner.on"} << true << false
                                            << true << "popupScreen2";
  }

  void visibilityAndFocus() {
    QFETCH(QString, overlay);
    QFETCH(QStringList, steps);
    QFETCH(bool, overlayShown);
    QFETCH(bool, panelShown);
    QFETCH(bool, spinnerShown);
    QFETCH(QString, focus);
    OverlayHost host;
    // Focus checks need an active window. QVERIFY ends the row if activation fails.
    QVERIFY(ShowActive(&host));
    // Focus starts beneath. Rows that end with nothing shown expect it to be back there or never
    // to have left.
    host.beneath->setFocus();
    for (const QString& step : steps) Run(host, step);
    QWidget* shown = host.overlay(overlay);
    // The panel's name depends on the overlay: "confirm" under popupScreen and "confirm2" under
    // popupScreen2.
    QWidget* panel = shown->findChild<QWidget*>(overlay == QLatin1String("popupScreen") ? "confirm" : "confirm2");
    auto* spinner = shown->findChild<SpinnerForm*>("spinner");
    QCOMPARE(shown->isVisible(), overlayShown);
    QCOMPARE(panel->isVisible(), panelShown);
    QCOMPARE(spinner->isVisible(), spinnerShown);
    // Takes the spinner's first QTimer child as its frame timer. That timer is expected to run
    // exactly when the spinner is visible.
    QCOMPARE(spinner->findChild<QTimer*>()->isActive(), spinnerShown);
    QCOMPARE(FocusName(), focus);
    QCOMPARE(shown->focusPolicy(), Qt::NoFocus);
    // The panel's focus policy is checked only when the panel is shown.
    if (panelShown) QCOMPARE(panel->focusPolicy(), Qt::StrongFocus);
    // Never both at once.
    QVERIFY(!(panel->isVisible() && spinner->isVisible()));
  }

  void veilBlocksClicks_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("delete panel") << "popup.confirm.on";
    QTest::newRow("spinner") << "popup.spinner.on";
    QTest::newRow("revoke panel") << "popup2.device.on";
  }

  // A click at a window position lands on what lies on top there.
  void veilBlocksClicks() {
    QFETCH(QString, step);
    OverlayHost host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // beneath's geometry is relative to the screen, which sits at the window origin, so its centre
    // is already in window coordinates. QRect(20, 20, 120, 30) centres at (79, 34).
    const QPoint over = host.beneath->geometry().center();
    Run(host, step);
    // The click goes to the window at a position, so Qt delivers it to whichever widget lies on
    // top there, not straight to beneath.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, over);
    QCOMPARE(host.beneathClicks, 0);
    // Both overlays are hidden because a row may have shown either one.
    host.popup->hide();
    host.popup2->hide();
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, over);
    // The count reaching 1 proves that the position does hit beneath. The earlier 0 is therefore
    // due to the veil and not to a missed aim.
    QCOMPARE(host.beneathClicks, 1);
  }

  void panelButtonsReachTheWindow_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("slot");
    QTest::newRow("Delete") << "popup.confirm.on" << "pushButtonDeleteOK" << "DeleteOK";
    QTest::newRow("Cancel delete") << "popup.confirm.on" << "pushButtonDeleteCancel" << "DeleteCancel";
    QTest::newRow("Revoke") << "popup2.device.on" << "pushButtonRevokeOK" << "RevokeOK";
    QTest::newRow("Cancel revoke") << "popup2.current.on" << "pushButtonRevokeCancel" << "RevokeCancel";
  }

  void panelButtonsReachTheWindow() {
    QFETCH(QString, step);
    QFETCH(QString, button);
    QFETCH(QString, slot);
    OverlayHost host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    Run(host, step);
    // The search covers both overlays. The four button names are distinct, so the match is unique.
    auto* target = host.findChild<QPushButton*>(button);
    QVERIFY(target);
    // mapTo converts the button's centre into window coordinates, so the click also proves the
    // button is on top and reachable at that spot.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {},
                      target->mapTo(&host, target->rect().center()));
    // Comparing the whole map requires this slot once and no other slot at all.
    QCOMPARE(host.reached, (QMap<QString, int>{{slot, 1}}));
  }

  // As the window holds them: the panel at the bottom across the width, the
  // veil over everything.
  void layoutInTheWindow() {
    OverlayHost host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.popup->showConfirmation(true);
    QApplication::processEvents();  // the layout follows the hidden spinner
    auto* veil = host.popup->findChild<QWidget*>("widget");
    QCOMPARE(veil->geometry(), QRect(0, 0, 353, 595));
    auto* panel = host.popup->findChild<QWidget*>("confirm");
    // The panel's rectangle in window coordinates. A right edge of 342 gives a width of 333, 10 px
    // in from each side, and a bottom edge of 592 leaves 2 px under it.
    const QRect placed(panel->mapTo(&host, QPoint()), panel->size());
    QCOMPARE(placed.left(), 10);
    QCOMPARE(placed.right(), 342);
    QCOMPARE(placed.bottom(), 592);
    QVERIFY(placed.height() <= 180);
    const QColor veiled = RenderOnWhite(&host).pixelColor(5, 5);  // white under half grey
    QVERIFY2(Near(veiled, QColor(159, 159, 159), 2), qPrintable(ColourText(veiled)));
    host.popup->showSpinner(true);
    QApplication::processEvents();
    auto* spinner = host.popup->findChild<QWidget*>("spinner");
    QCOMPARE(spinner->size(), QSize(80, 80));
    // The spinner's centre, mapped into the window, must fall within 1 px of y = 297, the vertical
    // middle of the 595 px window.
    QVERIFY(std::abs(spinner->mapTo(&host, QPoint(40, 40)).y() - 297) <= 1);
  }

  void keyboardStaysInside_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visited");
    // Names are listed in sorted order to match the sorted set below. Capital C sorts before O, so
    // Cancel comes before OK.
    const QStringList deletePanel{"confirm", "pushButtonDeleteCancel", "pushButtonDeleteOK"};
    const QStringList revokePanel{"confirm2", "pushButtonRevokeCancel", "pushButtonRevokeOK"};
    QTest::newRow("delete panel, Tab") << "popup.confirm.on" << int(Qt::Key_Tab) << deletePanel;
    QTest::newRow("delete panel, Backtab") << "popup.confirm.on" << int(Qt::Key_Backtab) << deletePanel;
    QTest::newRow("revoke panel, Tab") << "popup2.current.on" << int(Qt::Key_Tab) << revokePanel;
    QTest::newRow("revoke panel, Backtab") << "popup2.device.on" << int(Qt::Key_Backtab) << revokePanel;
    QTest::newRow("spinner, Tab") << "popup.spinner.on" << int(Qt::Key_Tab) << QStringList{"popupScreen"};
    QTest::newRow("spinner, Backtab") << "popup.spinner.on" << int(Qt::Key_Backtab) << QStringList{"popupScreen"};
  }

  void keyboardStaysInside() {
    QFETCH(QString, step);
    QFETCH(int, key);
    QFETCH(QStringList, visited);
    OverlayHost host;
    QVERIFY(ShowActive(&host));
    host.beneath->setFocus();
    Run(host, step);
    // The test checks for "popup2" because "popup" is a prefix of both step kinds.
    QWidget* overlay = step.startsWith("popup2") ? static_cast<QWidget*>(host.popup2) : host.popup;
    QSet<QString> seen;
    // Ten presses are more than the three stops of a panel, so any path that escaped the overlay
    // would show up.
    for (int press = 0; press < 10; ++press) {
      // The key goes to whatever holds focus now, the way a real key press would.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
      QWidget* focus = QApplication::focusWidget();
      QVERIFY2(focus == overlay || overlay->isAncestorOf(focus), qPrintable(FocusName()));
      seen.insert(focus->objectName());
      // Space presses a focused panel button. Only the beneath count is checked, so any press that
      // leaked under the overlay would show up there.
      QTest::keyClick(focus, Qt::Key_Space);  // a key reaches nothing beneath
    }
    // A QSet has no order, so its values are sorted before comparing.
    QStringList names = seen.values();
    names.sort();
    QCOMPARE(names, visited);
    QCOMPARE(host.beneathClicks, 0);

    // Hidden, the overlay lets the window's own focus order apply again.
    overlay->hide();
    host.beneath->setFocus();
    QTest::keyClick(host.beneath, Qt::Key_Tab);
    // With both overlays hidden, the window's Tab goes from beneath to pushButtonLow.
    QCOMPARE(FocusName(), QStringLiteral("pushButtonLow"));
  }

  void counterSequence_data() {
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("next");
    // The counter counts down by one from 360 through zero to -359, then wraps back to 0, not to
    // 360.
    QTest::newRow("start") << 360 << 359;
    QTest::newRow("359") << 359 << 358;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("0") << 0 << -1;
    QTest::newRow("-1") << -1 << -2;
    QTest::newRow("-358") << -358 << -359;
    QTest::newRow("-359 wraps to 0") << -359 << 0;
  }

  void counterSequence() {
    QFETCH(int, counter);
    QFETCH(int, next);
    QCOMPARE(SpinnerForm::nextCounter(counter), next);
  }

  // From the start value and then once round the repeating cycle.
  void counterFullTurns() {
    // The run from 360 down to 0 takes 360 steps. After that, the cycle from 0 through -359 and
    // back to 0 also has 360 steps.
    int counter = 360;
    int steps = 0;
    do {
      counter = SpinnerForm::nextCounter(counter);
      ++steps;
    } while (counter != 0);
    QCOMPARE(steps, 360);
    QSet<int> seen;
    for (int step = 0; step < 360; ++step) {
      counter = SpinnerForm::nextCounter(counter);
      QVERIFY(counter <= 0 && counter >= -359);
      seen.insert(counter);
    }
    QCOMPARE(counter, 0);
    // 360 distinct values in 360 steps means each value in 0 to -359 comes up exactly once per
    // turn.
    QCOMPARE(seen.size(), 360);
  }

  void arcAt_data() {
    QTest::addColumn<int>("counter");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<SpinnerForm::Arc>("arc");
    // Angles are in sixteenths of a degree, as QPainter's arc calls take them. One counter step is
    // 1.125° = 18, so 359 gives 6462. The span of 4860 is 303.75°, which leaves a gap of 56.25°.
    QTest::newRow("359") << 359 << QSize(80, 80) << SpinnerForm::Arc{{5, 5, 70, 70}, 6462, 4860, 4.2};
    QTest::newRow("0") << 0 << QSize(80, 80) << SpinnerForm::Arc{{5, 5, 70, 70}, 0, 4860, 4.2};
    QTest::newRow("-1: 1.125 degrees clockwise") << -1 << QSize(80, 80) << SpinnerForm::Arc{{5, 5, 70, 70}, -18, 4860, 4.2};
    QTest::newRow("-359") << -359 << QSize(80, 80) << SpinnerForm::Arc{{5, 5, 70, 70}, -6462, 4860, 4.2};
    // A 120×60 size uses its smaller side: 60 minus 5 px on each side gives a 50×50 rectangle at
    // (5, 5). Counter 10 gives 10 × 18 = 180.
    QTest::newRow("wider: smaller side") << 10 << QSize(120, 60) << SpinnerForm::Arc{{5, 5, 50, 50}, 180, 4860, 3.0};
  }

  void arcAt() {
    QFETCH(int, counter);
    QFETCH(QSize, size);
    QFETCH(SpinnerForm::Arc, arc);
    const SpinnerForm::Arc actual = SpinnerForm::arcAt(counter, size);
    QCOMPARE(actual.rect, arc.rect);
    QCOMPARE(actual.startAngle, arc.startAngle);
    QCOMPARE(actual.spanAngle, arc.spanAngle);
    // The pen width is a floating-point value, so it is compared within a tolerance.
    QVERIFY(std::abs(actual.penWidth - arc.penWidth) < 1e-9);
  }

  // A paint draws the arc at the shared counter; the gap lies clockwise of
  // the start. A paint alone does not turn it.
  void paintDrawsTheArc() {
    SpinnerForm spinner;
    // The counter is read before rendering so that a paint which advanced it would show up as a
    // change.
    const int counter = SpinnerForm::counter();
    const QImage image = RenderOnWhite(&spinner);
    // Two renders giving identical images, with the counter unchanged, show that painting does not
    // advance the spinner.
    QCOMPARE(RenderOnWhite(&spinner), image);
    QCOMPARE(SpinnerForm::counter(), counter);
    const qreal start = counter * 1.125;
    const QColor orange(255, 103, 0);
    // Points 10°, 150° and 290° counterclockwise from the start all lie within the 303.75° span.
    for (qreal along : {10.0, 150.0, 290.0}) {
      const QPoint at = ArcPoint(start + along, 35);
      QVERIFY2(Near(image.pixelColor(at), orange, 8), qPrintable(ColourText(image.pixelColor(at))));
    }
    // 28° clockwise from the start falls near the middle of the 56.25° gap, so that point must
    // stay white.
    const QPoint gap = ArcPoint(start - 28, 35);
    QCOMPARE(image.pixelColor(gap), QColor(Qt::white));
    // The arc is only stroked, so the centre stays white.
    QCOMPARE(image.pixelColor(40, 40), QColor(Qt::white));
  }

  // Stray repaints add paints but neither frames nor speed: the counter moves
  // once per frame of each shown spinner, two spinners moving it twice.
  void strayUpdatesDoNotMultiplyFrames_data() {
    QTest::addColumn<int>("spinners");
    QTest::newRow("one spinner") << 1;
    QTest::newRow("two spinners") << 2;
  }

  void strayUpdatesDoNotMultiplyFrames() {
    QFETCH(int, spinners);
    QWidget host;
    host.resize(200, 100);
    QList<SpinnerForm*> shown;
    QList<QTimer*> frames;
    for (int i = 0; i < spinners; ++i) {
      shown << new SpinnerForm(&host);
      // The second spinner sits at x = 90, so the two spinners in the 200 px host do not overlap.
      shown.last()->move(90 * i, 0);
      frames << shown.last()->findChild<QTimer*>();
    }
    // Only the first spinner's paints are counted, since only it receives the stray updates.
    PaintCounter counter(shown.first());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    for (QTimer* timer : frames) {
      QVERIFY(timer && timer->isActive());
      QCOMPARE(timer->interval(), 10);
    }

    int ticks = 0;
    for (QTimer* timer : frames) connect(timer, &QTimer::timeout, this, [&] { ++ticks; });
    int strays = 0;
    QTimer stray;
    stray.setTimerType(Qt::PreciseTimer);
    stray.setInterval(20);
    connect(&stray, &QTimer::timeout, this, [&] {
      ++strays;
      shown.first()->update();
    });
    // Paints from showing the window are discarded, so only the measured second counts.
    counter.paints = 0;
    const int before = SpinnerForm::counter();
    QElapsedTimer clock;
    clock.start();
    // Half a frame out of step, so that strays do not merge with frames.
    QTimer::singleShot(5, Qt::PreciseTimer, &stray, qOverload<>(&QTimer::start));
    // A real event loop: qWait() sleeps between its passes and would merge
    // every update into the next frame.
    QEventLoop loop;
    // The measured interval is one second of real event processing.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    stray.stop();
    const qint64 elapsed = clock.elapsed();
    const int paints = counter.paints;
    qInfo("%d spinner(s): %d paints of the first, %d frames, %d stray updates in %lld ms", spinners, paints, ticks,
          strays, elapsed);

    int expected = before;
    // Replays nextCounter once for each timeout of any spinner. Because the counter is shared, two
    // spinners must move it twice per frame period.
    for (int tick = 0; tick < ticks; ++tick) expected = SpinnerForm::nextCounter(expected);
    QCOMPARE(SpinnerForm::counter(), expected);
    // Allows at most one frame per 10 ms per spinner, plus 3 frames of slack. For 1000 ms and two
    // spinners, that is 2 × (100 + 3) = 206.
    QVERIFY2(ticks <= spinners * (elapsed / 10 + 3), qPrintable(QString::number(ticks)));
    QVERIFY(paints >= 10);
    // Each paint must be caused by a frame or a stray update, give or take 3. Repaints beyond that
    // would mean updates multiplying.
    QVERIFY2(paints <= ticks + strays + 3, qPrintable(QString::number(paints)));

    // Hidden, they stop: no frame, no paint, the counter stands.
    host.hide();
    // The timers are checked right after hide without waiting, so they must stop at the moment the
    // spinner is hidden.
    for (QTimer* timer : frames) QVERIFY(!timer->isActive());
    const int standing = SpinnerForm::counter();
    const int paintsWhenHidden = counter.paints;
    QTest::qWait(100);
    QCOMPARE(counter.paints, paintsWhenHidden);
    QCOMPARE(SpinnerForm::counter(), standing);
    host.show();
    // Showing the window again must restart every frame timer at once.
    for (QTimer* timer : frames) QVERIFY(timer->isActive());
  }
};

// QTEST_MAIN supplies main(), which creates the application and runs each private slot as a test.
// The moc include builds the Q_OBJECT classes defined in this .cpp.
QTEST_MAIN(OverlaysTest)
#include "overlays_test.moc"
