// The About screen: texts in every language, the links opened by click and
// by keyboard, the focus order through the links, and the focus kept when
// the window is activated again.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "aboutscreenform.h"
#include "ui_test_support.h"

namespace {

// The expected English notice. textsInEveryLanguage also uses it as the source text to look up in
// the catalogue.
const char kNotice[] = "All rights reserved.\nCopyright \u00a9 2025 Morvantine";

// Stands in for the main window: holds the screen as the window does and
// binds its Back button by name.
class AboutHost : public QWidget {
  Q_OBJECT

 public:
  // The size and geometry match the screen's own page. connectSlotsByName runs only after the
  // screen exists, so it can find the screen's button named pushButtonBack and bind it to
  // on_pushButtonBack_clicked.
  AboutHost() {
    resize(353, 595);
    screen = new AboutScreenForm(this);
    screen->setGeometry(0, 0, 353, 595);
    QMetaObject::connectSlotsByName(this);
  }
  // Looks up the screen's child by object name. The result is null when no child of that type has
  // the name.
  template <typename T>
  T* child(const char* name) {
    return screen->findChild<T*>(name);
  }
  AboutScreenForm* screen;
  // Counts the clicks that reached the Back slot. The link tests expect 0 and backReachesTheWindow
  // expects 1.
  int backs = 0;

 private slots:
  void on_pushButtonBack_clicked() { ++backs; }
};

// Catches what the screen hands to the desktop's browser.
class BrowserStandIn : public QObject {
  Q_OBJECT

 public:
  // Sends every http and https address passed to QDesktopServices::openUrl to open() instead of
  // the desktop. Catching http as well means a link that opened as http would show up in opened.
  BrowserStandIn() {
    QDesktopServices::setUrlHandler("https", this, "open");
    QDesktopServices::setUrlHandler("http", this, "open");
  }
  // Removes both handlers, so a later test does not send its addresses to a destroyed object.
  ~BrowserStandIn() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

// Where the focus stands: the widget's name and, on a link label, its focused link.
QString FocusPlace() {
  // With no focus widget, the result is "(none)".
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return QStringLiteral("(none)");
  auto* label = qobject_cast<QLabel*>(focus);
  // Gives "labelEULA:EULA" when the EULA label holds the focus with its link selected, and just
  // "pushButtonBack" on the button.
  return label ? focus->objectName() + ":" + label->selectedText() : focus->objectName();
}

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  // No catalogue is installed here, so every text is the source text.
  void textsInEnglish() {
    AboutHost host;
    QCOMPARE(host.child<QLabel>("labelAbout")->text(), QStringLiteral("About"));
    QCOMPARE(host.child<QLabel>("labelVersion")->text(), QStringLiteral("Version 1.6.0.2511111"));
    QCOMPARE(host.child<QLabel>("labelNotice")->text(), QString::fromUtf8(kNotice));
    auto* back = host.child<QPushButton>("pushButtonBack");
    QCOMPARE(back->toolTip(), QStringLiteral("Back"));
    QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
    // Back shows only an icon. Its name comes from the tooltip and the accessible name.
    QVERIFY(back->text().isEmpty());
    QVERIFY(!back->icon().isNull());
    auto* logo = host.child<QLabel>("labelSelvoLogo");
    QCOMPARE(logo->accessibleName(), QStringLiteral("Vyx Selvo Networking logo"));
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(host.child<QLabel>("labelEULA")->accessibleName(), QStringLiteral("EULA"));
    QCOMPARE(host.child<QLabel>("labelPrivacy")->accessibleName(), QStringLiteral("Privacy Policy"));
  }

  void textsInEveryLanguage_data() {
    QTest::addColumn<QString>("locale");
    // One row for each locale in kCatalogueLocales, named after the locale.
    for (const char* locale : kCatalogueLocales) QTest::newRow(locale) << QString(locale);
  }

  // Each text from the catalogue; the version the same everywhere.
  void textsInEveryLanguage() {
    QFETCH(QString, locale);
    // Installed before the host is built, so the comparisons below expect the screen's texts in
    // this language.
    const InstalledCatalogue catalogue(locale);
    QVERIFY(catalogue.loaded());
    AboutHost host;
    const auto translated = [&](const char* source) { return catalogue.translate("AboutScreenForm", source); };
    // Makes sure the catalogue carries the version text, so the next comparison checks a real
    // translation.
    QVERIFY(!translated("Version %1").isEmpty());
    QCOMPARE(host.child<QLabel>("labelVersion")->text(), translated("Version %1").arg("1.6.0.2511111"));
    QCOMPARE(host.child<QLabel>("labelAbout")->text(), translated("About"));
    QCOMPARE(host.child<QLabel>("labelNotice")->text(), translated(kNotice));
    QCOMPARE(host.child<QPushButton>("pushButtonBack")->accessibleName(), translated("Back"));
    auto* eula = host.child<QLabel>("labelEULA");
    QCOMPARE(eula->accessibleName(), translated("EULA"));
    // The EULA label holds rich text, so its translated name can only appear there in HTML-escaped
    // form.
    QVERIFY(eula->text().contains(translated("EULA").toHtmlEscaped()));
    QCOMPARE(host.child<QLabel>("labelPrivacy")->accessibleName(), translated("Privacy Policy"));
    // The logo's name is the same in every language.
    QCOMPARE(host.child<QLabel>("labelSelvoLogo")->accessibleName(), QStringLiteral("Vyx Selvo Networking logo"));
  }

  void germanTexts() {
    const InstalledCatalogue catalogue("de_DE");
    QVERIFY(catalogue.loaded());
    AboutHost host;
    // Fixed German strings, so this test does not rely on catalogue lookups alone.
    QCOMPARE(host.child<QLabel>("labelAbout")->text(), QStringLiteral("Info"));
    QCOMPARE(host.child<QLabel>("labelPrivacy")->accessibleName(), QStringLiteral("Datenschutzerklärung"));
    QCOMPARE(host.child<QLabel>("labelNotice")->text(),
             QStringLiteral("Alle Rechte vorbehalten.\nCopyright \u00a9 2025 Morvantine"));
    QCOMPARE(host.child<QPushButton>("pushButtonBack")->toolTip(), QStringLiteral("Zurück"));
  }

  // Back's arrow points out of the page: left to left, right to left to the
  // right (the same picture, mirrored).
  void backArrowFollowsTheDirection() {
    const QSize size(24, 24);
    // The direction is set before each host is built, and each host is destroyed at the end of its
    // block.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QImage leftToRight;
    {
      AboutHost host;
      leftToRight = host.child<QPushButton>("pushButtonBack")->icon().pixmap(size).toImage();
    }
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QImage rightToLeft;
    {
      AboutHost host;
      rightToLeft = host.child<QPushButton>("pushButtonBack")->icon().pixmap(size).toImage();
    }
    // Set back to left-to-right before any check, because a failed QVERIFY returns at once and
    // would leave right-to-left for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QVERIFY(!leftToRight.isNull());
    // In left-to-right, the button shows back.svg unchanged.
    QCOMPARE(leftToRight, QIcon(":/svg/res/raster/back.svg").pixmap(size).toImage());
    QVERIFY(rightToLeft != leftToRight);
    // The mirrored icon may use a different pixel format, so it is converted before comparing it
    // with the left-to-right image flipped horizontally.
    QCOMPARE(rightToLeft.convertToFormat(leftToRight.format()), leftToRight.mirrored(true, false));
  }

  void linksOpen_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("key");  // 0: a click
    QTest::addColumn<QUrl>("url");
    // Both addresses come from the form's own constants, so every row checks what the screen
    // itself opens.
    const QUrl eula(AboutScreenForm::kEulaUrl);
    const QUrl privacy(AboutScreenForm::kPrivacyUrl);
    QTest::newRow("EULA, click") << "labelEULA" << 0 << eula;
    QTest::newRow("Privacy Policy, click") << "labelPrivacy" << 0 << privacy;
    // Both Return and Enter must open the focused link.
    QTest::newRow("EULA, Return") << "labelEULA" << int(Qt::Key_Return) << eula;
    QTest::newRow("EULA, Enter") << "labelEULA" << int(Qt::Key_Enter) << eula;
    QTest::newRow("Privacy Policy, Return") << "labelPrivacy" << int(Qt::Key_Return) << privacy;
  }

  void linksOpen() {
    QFETCH(QString, label);
    QFETCH(int, key);
    QFETCH(QUrl, url);
    // A row with an invalid or non-https address fails here, before any input is sent.
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    BrowserStandIn browser;
    AboutHost host;
    QVERIFY(ShowActive(&host));
    auto* link = host.child<QLabel>(qPrintable(label));
    if (key == 0) {
      // A left click at the centre of the label's rectangle.
      QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    } else {
      // Tabbing starts from Back, so the label is reached by keyboard the way a user reaches it.
      host.child<QPushButton>("pushButtonBack")->setFocus(Qt::OtherFocusReason);
      // Tab onto the label: its link takes the focus.
      while (QApplication::focusWidget() != link) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(link, Qt::Key(key));
    }
    // Exactly one address, opened once, for this row.
    QCOMPARE(browser.opened, QList<QUrl>{url});
    // The screen stays up and Back is not triggered: the key or click opens the link only.
    QVERIFY(host.screen->isVisible());
    QCOMPARE(host.backs, 0);
  }

  void tabOrder_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("places");
    // The expected order for every backwards row: from Back to Privacy, then EULA, then Back,
    // twice round.
    const QStringList backwards{"labelPrivacy:Privacy Policy", "labelEULA:EULA", "pushButtonBack",
                                "labelPrivacy:Privacy Policy", "labelEULA:EULA", "pushButtonBack"};
    // Six presses go twice round the cycle of Back and the two links, which checks that the focus
    // wraps around.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier)
                         << QStringList{"labelEULA:EULA", "labelPrivacy:Privacy Policy", "pushButtonBack",
                                        "labelEULA:EULA", "labelPrivacy:Privacy Policy", "pushButtonBack"};
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::NoModifier) << backwards;
    // With Shift held, Backtab and Tab must both move backwards in the same order.
    QTest::newRow("Shift+Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << backwards;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << backwards;
  }

  // From Back through both links and round again: each label reached takes
  // its link as the focused link, and the keyboard leaves it both ways.
  void tabOrder() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, places);
    AboutHost host;
    QVERIFY(ShowActive(&host));
    host.child<QPushButton>("pushButtonBack")->setFocus(Qt::OtherFocusReason);
    QStringList found;
    for (int press = 0; press < places.size(); ++press) {
      // Each press goes to the widget that holds the focus at that moment, as real key input
      // would.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      found << FocusPlace();
    }
    QCOMPARE(found, places);
  }

  void focusStaysOnReactivation_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QUrl>("url");
    // From Back, one Tab reaches the EULA link and two reach the Privacy link.
    QTest::newRow("on EULA") << 1 << "labelEULA:EULA" << QUrl(AboutScreenForm::kEulaUrl);
    QTest::newRow("on Privacy Policy") << 2 << "labelPrivacy:Privacy Policy" << QUrl(AboutScreenForm::kPrivacyUrl);
  }

  // Back from the browser: the focus and its link stay where they were, and
  // Return opens the same page again.
  void focusStaysOnReactivation() {
    QFETCH(int, tabs);
    QFETCH(QString, place);
    QFETCH(QUrl, url);
    BrowserStandIn browser;
    AboutHost host;
    QVERIFY(ShowActive(&host));
    host.child<QPushButton>("pushButtonBack")->setFocus(Qt::OtherFocusReason);
    for (int tab = 0; tab < tabs; ++tab) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusPlace(), place);
    // The first Return opens the page once, before the host loses activation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // A separate top-level window plays the browser that takes over activation.
    QWidget browserWindow;
    browserWindow.show();
    QApplication::setActiveWindow(&browserWindow);
    QCOMPARE(QApplication::activeWindow(), &browserWindow);
    // Activating the host again must bring back the same focused widget and link.
    QApplication::setActiveWindow(&host);
    QCOMPARE(QApplication::activeWindow(), &host);
    QCOMPARE(FocusPlace(), place);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Both Returns opened the same address, once each.
    QCOMPARE(browser.opened, (QList<QUrl>{url, url}));
  }

  void backReachesTheWindow() {
    AboutHost host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* back = host.child<QPushButton>("pushButtonBack");
    // The click goes to the host's window handle at Back's centre, in host coordinates, so it goes
    // through the window's own event delivery.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, back->mapTo(&host, back->rect().center()));
    // The click reached the slot bound by connectSlotsByName exactly once.
    QCOMPARE(host.backs, 1);
  }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with its _data rows.
QTEST_MAIN(AboutTest)
#include "about_test.moc"
