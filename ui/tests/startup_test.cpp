// The start-up's own steps: catalogue names, the argument handed to the
// engine and the data folder.
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <sys/stat.h>

#include "startup.h"
#include "ui_test_support.h"

// Checks the start-up helpers directly in the test process, without running the whole program: how
// a locale becomes a catalogue name and text direction, the identity and icon that parentless
// dialogs inherit, which command-line argument reaches the engine and in what encoding, and how
// the data folder under a given home is created or left alone. Each data function feeds its
// matching test through QFETCH. The locale codec changed by the argument test is restored before
// the comparison, so a failing row cannot leave it set for later tests.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void catalogueNames_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("de_DE") << "de_DE" << "palvine-ui_de_DE" << false;
    QTest::newRow("ar_SA") << "ar_SA" << "palvine-ui_ar_SA" << true;
    QTest::newRow("ar_EG") << "ar_EG" << "palvine-ui_ar_EG" << true;  // but it does not load
    QTest::newRow("C") << "C" << "palvine-ui_C" << false;
    // Right-to-left is flagged only with a country: bare "ar" still gives the name palvine-ui_ar
    // but is not right-to-left, while ar_SA and ar_EG are.
    QTest::newRow("Arabic without country") << "ar" << "palvine-ui_ar" << false;
  }

  void catalogueNames() {
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(bool, rightToLeft);
    QCOMPARE(catalogueName(locale), name);
    QCOMPARE(isRightToLeftCatalogue(name), rightToLeft);
  }

  // Dialogs without a parent (the Send Logs question, the save dialog) take
  // the application's icon.
  void identity() {
    Q_INIT_RESOURCE(palvine_ui);
    setApplicationIdentity();
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Morvantine"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vyx Selvo Networking Palvine"));
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // The icon must offer a 256 by 256 size, not just any image.
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Save);
    // Equal cache keys show that the box, which has no parent, uses the application's icon.
    QCOMPARE(box.windowIcon().cacheKey(), icon.cacheKey());
  }

  void argumentForTheEngine_data() {
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray link("selvodp://provision?data=eyJ0b2tlbiI6ImEifQ");
    QTest::newRow("no argument") << QByteArray("UTF-8") << QList<QByteArray>{"palvine"} << QByteArray();
    QTest::newRow("a link") << QByteArray("UTF-8") << QList<QByteArray>{"palvine", link} << link;
    // Only the first argument after the program name is taken; the trailing "x" is dropped.
    QTest::newRow("further arguments ignored") << QByteArray("UTF-8") << QList<QByteArray>{"palvine", link, "x"} << link;
    // An empty argument counts as none: the engine gets an empty QByteArray.
    QTest::newRow("empty argument") << QByteArray("UTF-8") << QList<QByteArray>{"palvine", ""} << QByteArray();
    QTest::newRow("non-ASCII, UTF-8 locale unchanged")
        << QByteArray("UTF-8") << QList<QByteArray>{"palvine", "selvodp:caf\xc3\xa9"} << QByteArray("selvodp:caf\xc3\xa9");
    // The UTF-8 bytes c3 a9 become the single Latin-1 byte e9, so the argument is read as UTF-8
    // and re-encoded in the locale's codec.
    QTest::newRow("non-ASCII, Latin-1 locale re-encoded")
        << QByteArray("ISO-8859-1") << QList<QByteArray>{"palvine", "selvodp:caf\xc3\xa9"} << QByteArray("selvodp:caf\xe9");
  }

  void argumentForTheEngine() {
    QFETCH(QByteArray, codec);
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, expected);
    QTextCodec* const before = QTextCodec::codecForLocale();
    // The codec is changed for the whole process, so startupArgument sees it as the locale's.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
    std::vector<const char*> argv;
    for (const QByteArray& argument : arguments) argv.push_back(argument.constData());
    const QByteArray actual = startupArgument(int(argv.size()), argv.data());
    QTextCodec::setCodecForLocale(before);
    QCOMPARE(actual, expected);
  }

  void dataFolderCreatedOwnerOnly() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString path = ensureDataFolder(home.path());
    QCOMPARE(path, QDir(home.path()).absoluteFilePath(".selvo-palvine"));
    QVERIFY(QFileInfo(path).isDir());
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the owner may use the new folder: the mode, masked with 07777, must be exactly 0700.
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
  }

  void existingDataFolderLeftAsItIs() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString path = home.filePath(".selvo-palvine");
    QVERIFY(QDir().mkdir(path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup));
    QVERIFY(QFile(path + "/ui.log").open(QIODevice::WriteOnly));
    QCOMPARE(ensureDataFolder(home.path()), path);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The folder's earlier 0750 mode and its ui.log survive; ensureDataFolder does not tighten an
    // existing folder.
    QCOMPARE(info.st_mode & 07777, mode_t(0750));
    QVERIFY(QFileInfo::exists(path + "/ui.log"));
  }

  // Not reported here: the engine's log then fails to open and ends the process.
  void dataFolderThatCannotBeCreated() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString home = dir.filePath("not-a-folder");
    // Home is made a regular file, so no folder can be created under it; the expected path is
    // still returned, and nothing is created.
    QVERIFY(QFile(home).open(QIODevice::WriteOnly));
    QCOMPARE(ensureDataFolder(home), home + "/.selvo-palvine");
    QVERIFY(!QFileInfo::exists(home + "/.selvo-palvine"));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
