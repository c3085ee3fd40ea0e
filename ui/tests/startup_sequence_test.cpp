// The start-up and shut-down sequence of the program against the scripted
// engine: each scenario runs the whole program in a child process of its own
// (the program makes its own QApplication) and reports the engine calls it
// made, where the window was destroyed and the exit status.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "fake_engine.h"
#include "mainwindow.h"
#include "startup.h"

namespace {

constexpr char kLink[] = "selvodp://provision?data=eyJ0b2tlbiI6ImEiLCJjb25maWdfZW5kcG9pbnQiOiJiIn0";
size_t gCallsBeforeWindowDestroyed = 0;
bool gBundleRegistered = false;
QByteArray gGlIntegrationAtStart;
QByteArray gGlIntegrationOnceShown;

QByteArray GlIntegration() {
  return qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") ? qgetenv("QT_XCB_GL_INTEGRATION") : "(unset)";
}

// Closes the window as soon as the event loop runs, as a user would.
void CloseWindowOnceShown() {
  gGlIntegrationAtStart = GlIntegration();
  QTimer::singleShot(0, [] {
    gGlIntegrationOnceShown = GlIntegration();
    // The program registers its images and catalogues itself.
    gBundleRegistered = QFile::exists(QStringLiteral(":/i18n/palvine-ui_de_DE.qm")) &&
                        QFile::exists(QStringLiteral(":/icons/res/main.ico"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<MainWindow*>(widget)) {
        QObject::connect(window, &QObject::destroyed, [] { gCallsBeforeWindowDestroyed = fake_engine::Calls().size(); });
        window->close();
      }
    }
  });
}

// argv: program --run <scenario> [argument for the program]
int RunScenario(int argc, char** argv) {
  const QByteArray scenario = argv[2];
  if (scenario == "log-fails") fake_engine::SetNumber("Lib_LogInit", 0);
  if (scenario == "another-instance") fake_engine::SetNumber("Lib_StartInstance", 1);
  qAddPreRoutine(CloseWindowOnceShown);
  std::vector<char*> arguments{argv[0]};
  for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
  int count = int(arguments.size());
  arguments.push_back(nullptr);
  const int status = runApplication(count, arguments.data());
  const std::vector<fake_engine::Call> calls = fake_engine::Calls();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (gCallsBeforeWindowDestroyed > 0 && i == gCallsBeforeWindowDestroyed) std::printf("window destroyed\n");
    std::string line = calls[i].function;
    for (const std::string& argument : calls[i].arguments) line += "|" + argument;
    std::printf("%s\n", line.c_str());
  }
  if (gBundleRegistered) std::printf("bundle registered\n");
  std::printf("gl integration %s, once shown %s\n", gGlIntegrationAtStart.constData(),
              gGlIntegrationOnceShown.constData());
  std::printf("status %d\n", status);
  return 0;
}

}  // namespace

class StartupSequenceTest : public QObject {
  Q_OBJECT

 private:
  // Runs a scenario under a temporary HOME; returns its report's lines.
  QStringList Run(const QString& scenario, const QStringList& arguments, QTemporaryDir& home,
                  const QString& glIntegration = QString()) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.remove("QT_XCB_GL_INTEGRATION");
    if (!glIntegration.isEmpty()) environment.insert("QT_XCB_GL_INTEGRATION", glIntegration);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--run", scenario} + arguments);
    if (!child.waitForFinished(60000) || child.exitCode() != 0) return {"child failed"};
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

 private slots:
  void sequence_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");  // %1: program, %2: data folder
    const QString logInit = "Lib_LogInit|ui|%2";
    const QString program = "Lib_Log|main|*|%1|0";
    const QString version = "Lib_Log|main|*|1.6.0.2511111|0";
    QTest::newRow("log cannot be opened") << "log-fails" << QStringList{kLink}
                                          << QStringList{logInit, "status 2"};
    QTest::newRow("another instance, link handed over")
        << "another-instance" << QStringList{kLink}
        << QStringList{logInit, program, version, QStringLiteral("Lib_StartInstance|") + kLink,
                       "Lib_Log|main|*|!!! Found another instance. exiting.|1", "Lib_LogClose",
                       "status 2"};
    QTest::newRow("another instance, no argument")
        << "another-instance" << QStringList{}
        << QStringList{logInit, program, version, "Lib_StartInstance|",
                       "Lib_Log|main|*|!!! Found another instance. exiting.|1", "Lib_LogClose",
                       "status 2"};
    // The window's lines between "First instance." and the stop; the lock is
    // released before the window is destroyed, the log closed after.
    QTest::newRow("first instance")
        << "first" << QStringList{kLink}
        << QStringList{logInit, program, version, QStringLiteral("Lib_StartInstance|") + kLink,
                       "Lib_Log|main|*|First instance.|0", "Lib_Log|mainwindow|*|Virtual Resolution : *|0",
                       "Lib_GetParamsFilePath", "Lib_Log|mainwindow|*|Main Window is closed, Exiting|0",
                       "Lib_StopInstance", "window destroyed", "Lib_LogClose", "bundle registered", "status 0"};
  }

  void sequence() {
    QFETCH(QString, scenario);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QStringList report = Run(scenario, arguments, home);
    // The list screen's own engine calls are its business.
    report.removeAll(QStringLiteral("Lib_ProfileList"));
    report.erase(std::remove_if(report.begin(), report.end(),
                                [](const QString& line) { return line.startsWith("gl integration"); }),
                 report.end());
    const QString dataFolder = home.filePath(".selvo-palvine");
    QVERIFY2(report.size() == expected.size(), qPrintable(report.join('\n')));
    for (int i = 0; i < expected.size(); ++i) {
      const QString pattern = QString(expected[i]).replace("%1", QCoreApplication::applicationFilePath()).replace("%2", dataFolder);
      const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern));
      QVERIFY2(match.match(report[i]).hasMatch(), qPrintable(report[i] + "  !~  " + pattern));
    }
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(dataFolder).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
  }

  // The window skips X's OpenGL integration while it starts, unless the user
  // chose one; a program started from the window never inherits the skip.
  void glIntegration_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not set") << QString() << "gl integration none, once shown (unset)";
    QTest::newRow("user's choice") << "xcb_glx" << "gl integration xcb_glx, once shown xcb_glx";
    QTest::newRow("user's none") << "none" << "gl integration none, once shown none";
  }

  void glIntegration() {
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QStringList report = Run("first", {}, home, setting);
    QVERIFY2(report.contains(expected), qPrintable(report.join('\n')));
  }
};

int main(int argc, char** argv) {
  if (argc >= 3 && qstrcmp(argv[1], "--run") == 0) return RunScenario(argc, argv);
  QCoreApplication app(argc, argv);
  StartupSequenceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "startup_sequence_test.moc"
