// The catalogue the start-up installs for the system locale. Each locale runs
// in a process of its own (the system locale is read once per process); the
// expectations come with it from the test's environment.
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "startup.h"


class StartupLocaleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Q_INIT_RESOURCE(palvine_ui); }

  void systemCatalogue() {
    const QString locale = qEnvironmentVariable("PALVINE_EXPECTED_LOCALE");
    const bool loads = qEnvironmentVariable("PALVINE_EXPECTED_CATALOGUE") == QLatin1String("loads");
    const bool rightToLeft = qEnvironmentVariable("PALVINE_EXPECTED_DIRECTION") == QLatin1String("rtl");
    QVERIFY(!locale.isEmpty());
    QCOMPARE(QLocale::system().name(), locale);
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);

    const auto translator = installSystemCatalogue();
    QVERIFY(translator);
    QCOMPARE(translator->isEmpty(), !loads);
    const QString shown = QCoreApplication::translate("InitialScreenForm", "Set up network profile");
    QCOMPARE(shown != QLatin1String("Set up network profile"), loads && locale != QLatin1String("en_US"));
    QCOMPARE(QApplication::layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Qt's own texts (the Send Logs question's buttons) follow our catalogue's
    // language, and only where ours loaded.
    const auto qtTranslator = installQtCatalogue(translator->isEmpty() ? QString() : QLocale::system().name());
    QVERIFY(qtTranslator);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Save | QMessageBox::Cancel);
    const QString buttons = box.button(QMessageBox::Save)->text() + '/' + box.button(QMessageBox::Cancel)->text();
    const QString expected = qEnvironmentVariable("PALVINE_EXPECTED_QT_BUTTONS");
    if (expected == QLatin1String("translated")) {
      QVERIFY2(!qtTranslator->isEmpty() && buttons != QLatin1String("Save/Cancel"), qPrintable(buttons));
    } else {
      QCOMPARE(buttons, expected);
    }
    // The window title is in no catalogue: English in every locale.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Vyx Selvo Networking Palvine"),
             QStringLiteral("Vyx Selvo Networking Palvine"));
  }
};

QTEST_MAIN(StartupLocaleTest)
#include "startup_locale.moc"
