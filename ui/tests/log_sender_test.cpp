// Send Logs: the mail tool's arguments and exit codes, the question, the save
// dialog and the copy, clicks and closing while the tool runs.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

#include "fake_engine.h"
#include "log_sender_support.h"
#include "logsender.h"
#include "mainwindow.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "ui_test_support.h"

namespace {

// Returns the permission bits of the path (the mask 07777 keeps the rwx bits plus setuid, setgid
// and sticky), or 0 when stat fails, so a missing file never matches 0600. For example, a file
// created rw-r--r-- yields 0644.
unsigned FileMode(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

// The archive bytes that init writes into the home folder. Every comparison with them shows that
// the archive or its copy reached its place byte for byte unchanged.
const QByteArray kArchiveContent("PK\x05\x06 the engine's archive");
// The English texts that the mail tool's arguments, the question's title and the save dialog's
// title must equal. translatedTexts checks the same places under other catalogues.
const char kSubject[] = "Vyx Selvo Networking Palvine Logs";
const char kBody[] = "Application Logs Attached";
// The question carries a real line break. The test compares it with QMessageBox's text exactly,
// trailing " ?" included.
const char kQuestion[] = "Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?";

// What the window logged as "mainwindow": "<level> <message>" per line.
inline QStringList WindowLogLines() {
  QStringList lines;
  // Each Lib_Log call holds the source in argument 0, the message in argument 2 and the level in
  // argument 3.
  for (const fake_engine::Call& call : fake_engine::CallsTo("Lib_Log")) {
    // Only the window's own source counts, so lines logged under other sources never enter the
    // expected lists.
    if (call.arguments.at(0) != "mainwindow") continue;
    // The level comes first. Level "2" with message "Send Log failed: The action failed." becomes
    // "2 Send Log failed: The action failed.".
    lines << QString::fromStdString(call.arguments.at(3) + " " + call.arguments.at(2));
  }
  return lines;
}

// Stands in for the main window: its Send Logs slot and close event.
class SendLogsHost : public QMainWindow {
  Q_OBJECT

 public:
  // The object name must be exactly pushButtonsendLogs. connectSlotsByName binds the clicked
  // signal to on_pushButtonsendLogs_clicked by that name alone.
  SendLogsHost() {
    auto* button = new QPushButton(QStringLiteral("Send Logs"), this);
    button->setObjectName(QStringLiteral("pushButtonsendLogs"));
    setCentralWidget(button);
    // Runs after the button is a child. Children added later would not be bound.
    QMetaObject::connectSlotsByName(this);
  }
  // The sender lives and dies with the host, so closeWhenDone(this) never outlives its target.
  LogSender sender;
  // Counts close requests postponed because the tool still ran. closes counts the accepted ones,
  // so the tests can show one postponement followed by exactly one real close.
  int deferredCloses = 0;
  int closes = 0;

 public slots:
  // Forwards every click unconditionally. Refusing a second send while the tool runs is the
  // sender's work, as clickWhileToolRuns checks.
  void on_pushButtonsendLogs_clicked() { sender.send(); }

 protected:
  // While the tool runs, the close is ignored and the sender is asked to close the host once the
  // tool ends. The tests expect the host hidden by then. That later close finds running() false
  // and is accepted.
  void closeEvent(QCloseEvent* event) override {
    if (sender.running()) {
      ++deferredCloses;
      event->ignore();
      sender.closeWhenDone(this);
      return;
    }
    ++closes;
    event->accept();
  }
};

}  // namespace

class LogSenderTest : public QObject {
  Q_OBJECT

 private:
  // Recreated in each init. Replacing the unique_ptr deletes the previous test's directory and
  // everything in it.
  std::unique_ptr<QTemporaryDir> mHome;
  // The path where the fake mail program is written. It lies under tools/ so the home listing in
  // save stays predictable.
  QString mTool;

  // With no argument this is the home folder itself, which also makes home(target) the home root
  // when a save row leaves target empty.
  QString home(const QString& relative = {}) const {
    return relative.isEmpty() ? mHome->path() : mHome->filePath(relative);
  }
  QString archive() const { return home(QStringLiteral("SelvoPalvineLogs.zip")); }
  // The exact argument order the sender must pass to the mail tool: UTF-8 flag, attachment,
  // subject, body.
  QStringList mailArguments(const QString& subject, const QString& body) const {
    return {"--utf8", "--attach", archive(), "--subject", subject, "--body", body};
  }
  // Yields an empty array when the file cannot be opened. A missing file therefore never equals
  // the non-empty kArchiveContent.
  static QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A QVERIFY or QCOMPARE failure here returns from this helper only. The failure is recorded, but
  // the calling test goes on.
  static void Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
  }

 private slots:
  void initTestCase() {
    InitUiResources();
    // Forces Qt's own widget dialogs, so the save dialog exposes the fileNameEdit line edit and
    // its acceptMode, fileMode and viewMode for ModalDriver to read and fill.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  }

  // A fresh home holding the archive the engine would have written there.
  void init() {
    // Clears the recorded engine calls and configured answers. WindowLogLines and CallsTo then see
    // only this test's calls.
    fake_engine::Reset();
    // 1 tells the sender that the engine wrote the archive, which is what lets the mail tool run.
    // mailTool's last row sets 0.
    fake_engine::SetNumber("Lib_SendLogs", 1);
    mHome = std::make_unique<QTemporaryDir>();
    QVERIFY(mHome->isValid());
    // Points HOME at the temporary folder. The archive, Downloads and proposed save paths the
    // sender derives then all lie inside it.
    qputenv("HOME", QFile::encodeName(mHome->path()));
    QVERIFY(QDir(home()).mkpath(QStringLiteral("Downloads")));
    QVERIFY(QDir(home()).mkpath(QStringLiteral("tools")));
    Write(archive(), kArchiveContent);
    mTool = home(QStringLiteral("tools/mail"));
    // mailProgram is static and outlives a test. The "missing" row redirects it, so it is reset
    // here each time.
    LogSender::mailProgram = mTool;
  }

  void mailTool_data() {
    QTest::addColumn<bool>("written");  // Lib_SendLogs' answer
    QTest::addColumn<QString>("tool");  // "exit N", "crash", "missing"
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("question");
    // Logged whenever the logs end neither mailed nor saved. Every failing row and the
    // unwritten-archive row end with it.
    const QString cancelled = "2 Send Logs failed ot cancelled";
    // A failed mailing logs the engine's success line, the tool's failure line, then the
    // cancellation once the question is answered with Cancel.
    const auto failed = [&](const QString& line) { return QStringList{"0 Success", "2 " + line, cancelled}; };
    QTest::newRow("exit 0") << true << "exit 0" << QStringList{"0 Success", "0 Send Log succeeded"} << false;
    QTest::newRow("exit 1") << true << "exit 1" << failed("Send Log failed: Error in command line syntax.") << true;
    QTest::newRow("exit 2") << true << "exit 2"
                            << failed("Send Log failed: One of the files passed on the command line did not exist.")
                            << true;
    // The expected message has two blanks after the colon, and the row name records that the text
    // is matched exactly.
    QTest::newRow("exit 3: two blanks") << true << "exit 3"
                                        << failed("Send Log failed:  A required tool could not be found.") << true;
    QTest::newRow("exit 4") << true << "exit 4" << failed("Send Log failed: The action failed.") << true;
    QTest::newRow("exit 5") << true << "exit 5"
                            << failed("Send Log failed: No permission to read one of the files passed on the command line.")
                            << true;
    // Exit codes without their own text fall back to a generic message carrying the number, as the
    // 7 and 255 rows show.
    QTest::newRow("exit 7") << true << "exit 7" << failed("Send Log failed: Uknown error 7") << true;
    QTest::newRow("exit 255") << true << "exit 255" << failed("Send Log failed: Uknown error 255") << true;
    // %TOOL% stands for whatever LogSender::mailProgram holds when the row runs, here a path that
    // was never created.
    QTest::newRow("missing program") << true << "missing" << failed("Send Log failed: Unable to start %TOOL%") << true;
    QTest::newRow("crash") << true << "crash" << failed("Send Log failed: %TOOL% crashed") << true;
    // With no archive written, the tool is never started: no success line, no question, and
    // FakeMailArguments stays empty.
    QTest::newRow("archive not written") << false << "exit 0" << QStringList{cancelled} << false;
  }

  // Cancel in the question leaves the archive in the home folder.
  void mailTool() {
    QFETCH(bool, written);
    QFETCH(QString, tool);
    QFETCH(QStringList, lines);
    QFETCH(bool, question);
    // The tool path points at a file that is never created, so starting the process fails.
    if (tool == "missing") {
      LogSender::mailProgram = home(QStringLiteral("tools/absent"));
    } else {
      // mid(5) skips "exit ". "exit 7" gives 7. For "crash" the rest is empty, so toInt gives 0
      // and the crash flag carries the meaning. The last false makes the tool end without waiting
      // for ReleaseFakeMailProgram.
      QVERIFY(WriteFakeMailProgram(mTool, tool.mid(5).toInt(), tool == "crash", false));
    }
    // Overrides init's default for this row.
    fake_engine::SetNumber("Lib_SendLogs", written ? 1 : 0);
    // Replaced only after mailProgram has its final value for the row, so the "missing" row names
    // the absent path.
    lines.replaceInStrings("%TOOL%", LogSender::mailProgram);

    ModalDriver driver;
    ModalDriver::Seen seen;
    // Only rows that show the question queue a handler. Any other modal dialog lands in
    // driver.unexpected.
    if (question) driver.then(ModalDriver::Question(QMessageBox::Cancel, &seen));
    LogSender sender;
    QSignalSpy finished(&sender, &LogSender::finished);
    QVERIFY(sender.send());
    // Up to 20 s, because the tool is a real child process.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

    QCOMPARE(WindowLogLines(), lines);
    QCOMPARE(driver.unexpected, QStringList());
    QVERIFY(driver.done());
    // The tool can have run only if the archive was written and the program exists. Otherwise no
    // arguments were recorded.
    const bool ran = written && tool != "missing";
    QCOMPARE(FakeMailArguments(mTool), ran ? mailArguments(kSubject, kBody) : QStringList());
    QCOMPARE(fake_engine::CallsTo("Lib_SendLogs").size(), size_t(1));
    // Cancel leaves the archive in the home folder untouched.
    QCOMPARE(Content(archive()), kArchiveContent);
    QVERIFY(!sender.running());
    if (question) {
      QCOMPARE(seen.title, QString(kSubject));
      QCOMPARE(seen.text, QString(kQuestion));
      QCOMPARE(seen.buttons, QMessageBox::Save | QMessageBox::Cancel);
      // The question has no parent window.
      QVERIFY(!seen.parented);
    }
  }

  // The subject, body and question come from the main window's catalogue
  // entries; the question's backslash-n becomes a line break.
  void translatedTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("question");
    QTest::newRow("en_US") << "en_US" << kSubject << kBody << kQuestion;
    // The catalogue's German subject, body and question. The question keeps the line break that
    // the catalogue stores as backslash-n.
    QTest::newRow("de_DE") << "de_DE" << "Protokolle von Vyx Selvo Networking Palvine"
                           << "Anwendungsprotokolle angeh\u00e4ngt"
                           << "Beim Senden ist ein Fehler aufgetreten.\nM\u00f6chten Sie die Protokolle als "
                              "ZIP-Datei speichern, um sie sp\u00e4ter zu senden?";
  }

  void translatedTexts() {
    QFETCH(QString, locale);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, question);
    // Loads the locale's catalogue for this test. loaded() below confirms that the texts really
    // come from it.
    const InstalledCatalogue catalogue(locale);
    QVERIFY(catalogue.loaded());
    // Exit code 1 makes the mailing fail, so the question appears and its translated text can be
    // read.
    QVERIFY(WriteFakeMailProgram(mTool, 1, false, false));

    ModalDriver driver;
    ModalDriver::Seen seen;
    driver.then(ModalDriver::Question(QMessageBox::Cancel, &seen));
    LogSender sender;
    QSignalSpy finished(&sender, &LogSender::finished);
    sender.send();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

    // The translated subject and body are what reach the mail tool's command line.
    QCOMPARE(FakeMailArguments(mTool), mailArguments(subject, body));
    QCOMPARE(seen.title, subject);
    QCOMPARE(seen.text, question);
    QCOMPARE(driver.unexpected, QStringList());
  }

  // The name is the product name, the day and month as ddMMyyyy, a dash, the time as hhmmss, then
  // ".zip". The time 9:05:02 becomes 090502, showing the zero padding of every field.
  void proposedFileName() {
    QCOMPARE(LogSender::proposedFileName(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2))),
             QStringLiteral("Vyx Selvo Networking Palvine07032025-090502.zip"));
  }

  // One row per outcome of Save after a failed mailing. The booleans list which dialogs must
  // appear and where the archive ends up.
  void save_data() {
    QTest::addColumn<bool>("downloads");      // ~/Downloads exists
    QTest::addColumn<QString>("fileAt");      // a file made beforehand, relative to home
    QTest::addColumn<QString>("target");      // chosen in the dialog; empty: the dialog is cancelled
    QTest::addColumn<bool>("directoryAppears");  // a directory takes the target's place once chosen
    QTest::addColumn<bool>("replaceAsked");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("archiveKept");
    // A successful save moves the archive away: it no longer exists in the home folder afterwards.
    QTest::newRow("new name") << true << "" << "Downloads/mine.zip" << false << false << false << true << false;
    // Choosing an existing name asks to replace it. Once confirmed, the old contents give way to
    // the archive.
    QTest::newRow("over an existing file")
        << true << "Downloads/old.zip" << "Downloads/old.zip" << false << true << false << true << false;
    // An empty target makes the dialog handler return false, so the dialog is cancelled and the
    // archive stays.
    QTest::newRow("dialog cancelled") << true << "" << "" << false << false << false << false << true;
    // The handler creates a directory at the chosen path once the dialog reports it, so the copy
    // meets a directory there and a warning follows.
    QTest::newRow("a directory in its place")
        << true << "" << "Downloads/taken.zip" << true << false << true << false << true;
    // Downloads/plain is a file, so no file can be created below it.
    QTest::newRow("parent is a file")
        << true << "Downloads/plain" << "Downloads/plain/mine.zip" << false << false << true << false << true;
    // Saving onto the archive itself asks to replace, counts as saved, and still leaves the
    // archive in place.
    QTest::newRow("onto the archive itself")
        << true << "" << "SelvoPalvineLogs.zip" << false << true << false << true << true;
    // Without ~/Downloads, the dialog proposes a name directly in the home folder.
    QTest::newRow("no Downloads folder") << false << "" << "mine.zip" << false << false << false << true << false;
  }

  // After a failed mailing (exit 4) the user chooses Save.
  void save() {
    QFETCH(bool, downloads);
    QFETCH(QString, fileAt);
    QFETCH(QString, target);
    QFETCH(bool, directoryAppears);
    QFETCH(bool, replaceAsked);
    QFETCH(bool, warning);
    QFETCH(bool, saved);
    QFETCH(bool, archiveKept);
    const QByteArray before("what was there before");
    if (!downloads) QVERIFY(QDir(home("Downloads")).removeRecursively());
    if (!fileAt.isEmpty()) {
      // The pre-existing file is made rw-r--r--. The owner-only check later shows the copy does
      // not keep those wider rights.
      Write(home(fileAt), before);
      QVERIFY(QFile::setPermissions(home(fileAt), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    // Exit code 4 fails the mailing, so the question appears and Save can be chosen.
    QVERIFY(WriteFakeMailProgram(mTool, 4, false, false));
    // The folder in which the proposed file name must lie, depending on whether Downloads exists.
    const QString folder = downloads ? home("Downloads") : home();
    const QString chosen = home(target);

    // Its defaults are the opposite of what the checks expect, so a save dialog that never showed
    // fails them.
    struct {
      QString title;
      bool parented = true;
      QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
      QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
      QFileDialog::ViewMode viewMode = QFileDialog::Detail;
      QString proposed;
    } dialogSeen;
    QStringList warningSeen;
    ModalDriver driver;
    driver.then(ModalDriver::Question(QMessageBox::Save));
    driver.then(ModalDriver::SaveDialog([&](QFileDialog* dialog) {
      // Recorded before the name is typed, so proposed holds the sender's own suggestion.
      dialogSeen = {dialog->windowTitle(), dialog->parent() != nullptr, dialog->acceptMode(), dialog->fileMode(),
                    dialog->viewMode(), dialog->selectedFiles().value(0)};
      if (target.isEmpty()) return false;
      // Typed, as a user would (selectFile leaves a focused name field alone).
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      // Without the Qt dialog's name field the dialog is cancelled, and the later checks fail.
      if (!name) return false;
      name->setText(chosen);
      if (directoryAppears) {
        // Connected on the dialog itself, so the directory is made at the chosen path right after
        // the file is selected.
        connect(dialog, &QFileDialog::fileSelected, dialog, [](const QString& file) { QDir().mkpath(file); });
      }
      return true;
    }));
    // Queued in the order the dialogs are expected: question, save dialog, replace confirmation,
    // warning.
    if (replaceAsked) driver.then(ModalDriver::ConfirmReplace());
    if (warning) driver.then(ModalDriver::Warning(&warningSeen));

    const QDateTime start = QDateTime::currentDateTime();
    LogSender sender;
    QSignalSpy finished(&sender, &LogSender::finished);
    sender.send();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const QDateTime end = QDateTime::currentDateTime();

    QCOMPARE(driver.unexpected, QStringList());
    QVERIFY(driver.done());
    QCOMPARE(dialogSeen.title, QString(kSubject));
    QVERIFY(!dialogSeen.parented);
    QCOMPARE(dialogSeen.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(dialogSeen.fileMode, QFileDialog::AnyFile);
    QCOMPARE(dialogSeen.viewMode, QFileDialog::List);
    // The proposed name: the product, the local time when asked, ".zip".
    const QFileInfo proposed(dialogSeen.proposed);
    QCOMPARE(proposed.absolutePath(), folder);
    const QString prefix = "Vyx Selvo Networking Palvine";
    QVERIFY2(proposed.fileName().startsWith(prefix) && proposed.fileName().endsWith(".zip"),
             qPrintable(proposed.fileName()));
    // mid strips the product prefix and chopped(4) strips ".zip", leaving the ddMMyyyy-hhmmss
    // stamp.
    const QDateTime when =
        QDateTime::fromString(proposed.fileName().mid(prefix.size()).chopped(4), QStringLiteral("ddMMyyyy-hhmmss"));
    QVERIFY(when.isValid());
    // The stamp has whole seconds, so the start is truncated. A start at 10:00:00.700 becomes
    // 10:00:00.000, and a name stamped 10:00:00 still passes.
    QVERIFY(when >= start.addMSecs(-start.time().msec()) && when <= end);

    // The third line depends on the outcome: the saved path at level 0, or the cancellation at
    // level 2.
    const QStringList expectedLines{
        "0 Success", "2 Send Log failed: The action failed.",
        saved ? "0 Log file saved to : " + chosen : QStringLiteral("2 Send Logs failed ot cancelled")};
    QCOMPARE(WindowLogLines(), expectedLines);
    if (saved) QCOMPARE(Content(chosen), kArchiveContent);
    // A copy holds the machine's identity: owner-only, also over a file that
    // was readable by others.
    if (saved && !archiveKept) QCOMPARE(FileMode(chosen), 0600u);
    // The archive survives only on the rows that expect it to, such as a cancelled dialog or a
    // failed copy.
    QCOMPARE(QFile::exists(archive()), archiveKept);
    if (archiveKept) QCOMPARE(Content(archive()), kArchiveContent);
    // An existing file that was not replaced keeps its earlier contents.
    if (!fileAt.isEmpty() && !saved) QCOMPARE(Content(home(fileAt)), before);
    if (directoryAppears) QVERIFY(QFileInfo(chosen).isDir());
    if (warning) {
      QCOMPARE(warningSeen.value(0), QString(kSubject));
      // The warning names the chosen path. Its third part holds the reason the system gave.
      QCOMPARE(warningSeen.value(1), "The logs could not be saved to " + chosen + ".");
      QVERIFY(!warningSeen.value(2).isEmpty());  // the system's reason
    }
    // Nothing is left beside the target (a half-written copy, say).
    QStringList expectedFiles{"Downloads", "SelvoPalvineLogs.zip", "tools"};
    // The listing covers only the home folder's direct entries, sorted by name.
    if (!downloads) expectedFiles.removeOne("Downloads");
    if (!archiveKept) expectedFiles.removeOne("SelvoPalvineLogs.zip");
    // Only a target chosen directly in the home folder appears here; "Downloads/mine.zip" lies
    // inside Downloads. When the archive is kept, as when saving onto it, its name is already
    // listed.
    if (saved && !target.contains('/') && !archiveKept) expectedFiles << target;
    expectedFiles.sort();
    // Any stray temporary file left beside the target would make this listing differ.
    QCOMPARE(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), expectedFiles);
  }

  // The window stays responsive while the tool runs, and a second click
  // starts nothing.
  void clickWhileToolRuns() {
    // The final true makes the tool wait until ReleaseFakeMailProgram, so the send stays running
    // for the whole check.
    QVERIFY(WriteFakeMailProgram(mTool, 0, false, true));
    SendLogsHost host;
    host.show();
    auto* button = host.findChild<QPushButton*>("pushButtonsendLogs");
    QVERIFY(button);
    QSignalSpy finished(&host.sender, &LogSender::finished);
    QTest::mouseClick(button, Qt::LeftButton);
    // Arguments appear once the tool has started, so running() is true from here on.
    QTRY_VERIFY_WITH_TIMEOUT(!FakeMailArguments(mTool).isEmpty(), 20000);
    QCOMPARE(WindowLogLines(), QStringList{"0 Success"});  // logged before the tool ran

    // Ten ticks of a 10 ms timer prove that the event loop keeps running while the tool is busy.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(ticks >= 10);
    QVERIFY(host.sender.running());
    QCOMPARE(finished.count(), 0);
    // The second click neither called the engine again nor ended the first send.
    QCOMPARE(fake_engine::CallsTo("Lib_SendLogs").size(), size_t(1));

    ReleaseFakeMailProgram(mTool);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    // The ignored click is logged at level 0, between the engine's success and the tool's result.
    QCOMPARE(WindowLogLines(), (QStringList{"0 Success", "0 Send Logs ignored: the previous one has not ended",
                                            "0 Send Log succeeded"}));

    // Once the tool has ended, a click sends again.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    // A second engine call shows that the click after the tool ended started a complete new send.
    QCOMPARE(fake_engine::CallsTo("Lib_SendLogs").size(), size_t(2));
  }

  void closeWhileToolRuns_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mailed") << 0 << QStringList{"0 Success", "0 Send Log succeeded"};
    // Even after a failure, no question is shown while the window is closing. The driver has
    // nothing queued, so any dialog would appear in driver.unexpected.
    QTest::newRow("failed: nothing asked")
        << 5
        << QStringList{"0 Success",
                       "2 Send Log failed: No permission to read one of the files passed on the command line.",
                       "2 Send Logs failed ot cancelled"};
  }

  // The window hides and waits for the tool instead of killing it.
  void closeWhileToolRuns() {
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QVERIFY(WriteFakeMailProgram(mTool, exitCode, false, true));
    SendLogsHost host;
    host.show();
    // No handler is queued: with closing pending, no dialog may appear.
    ModalDriver driver;
    QTest::mouseClick(host.findChild<QPushButton*>("pushButtonsendLogs"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!FakeMailArguments(mTool).isEmpty(), 20000);

    // close() returns false because the close event was ignored while the tool ran.
    QVERIFY(!host.close());
    QVERIFY(host.isHidden());
    QCOMPARE(host.deferredCloses, 1);
    QCOMPARE(host.closes, 0);

    ReleaseFakeMailProgram(mTool);
    // The postponed close arrives once the tool ends, and closeEvent then accepts it.
    QTRY_COMPARE_WITH_TIMEOUT(host.closes, 1, 20000);
    QCOMPARE(host.deferredCloses, 1);
    QCOMPARE(WindowLogLines(), lines);  // the tool's own exit code: it was not killed
    QCOMPARE(driver.unexpected, QStringList());
    QVERIFY(!host.sender.running());
  }

  // Once the question after a failed mailing (and the save dialog that may
  // follow) is closed, the focus is back on the Send Logs button pressed,
  // on the profile list or the credential list; also when, with a screen
  // reader, the list's deferred reading came due while the question showed.
  void focusBackOnSendLogs_data() {
    QTest::addColumn<bool>("credentials");
    QTest::addColumn<bool>("save");  // Save, then the save dialog cancelled
    QTest::addColumn<bool>("reading");
    QTest::newRow("profile list, Cancel") << false << false << false;
    QTest::newRow("profile list, save dialog cancelled") << false << true << false;
    QTest::newRow("credential list, Cancel") << true << false << false;
    QTest::newRow("profile list, Cancel, the list's reading due meanwhile") << false << false << true;
  }

  void focusBackOnSendLogs() {
    QFETCH(bool, credentials);
    QFETCH(bool, save);
    QFETCH(bool, reading);
    // Exit 4 fails the mailing, so the question, and in the save row the dialog, show.
    QVERIFY(WriteFakeMailProgram(mTool, 4, false, false));
    // One profile, so the profile list shows exactly one card whose More button leads to the
    // credentials.
    fake_engine::SetText("Lib_ProfileList",
                         R"({"count": 1, "profiles": [{"index": 0, "organization": "Acme", "friendlyname": "Net",
                             "ssid": "Net", "updated": 1749981600, "expires": 1785920400, "isexpired": false,
                             "isauthfailed": false, "isrevoked": false}]})");
    fake_engine::SetNumber("Lib_ProfileCount", 1);
    // One certificate for the current device, so the credential screen has content once it is
    // opened.
    fake_engine::SetText("Lib_SSCertificateList",
                         R"({"certificates":[{"device_identifier":"a","device_description":"Laptop",)"
                         R"("valid_to":"2099-01-01T00:00:00Z","revoked_at":"0001-01-01T00:00:00Z",)"
                         R"("current_device":true}]})");
    MainWindow window;
    QVERIFY(ShowActive(&window));
    auto* list = window.findChild<ProfileScreenForm*>("tabProfileScreen");
    QTRY_COMPARE(list->cards().size(), 1);
    QWidget* screen = list;
    if (credentials) {
      // The card opens at once, without animation, so its More button can be clicked in the same
      // step.
      list->cards().first()->openAtOnce();
      list->cards().first()->findChild<QAbstractButton*>("pushButtonMore")->click();
      QCOMPARE(window.currentScreen(), int(MainWindow::ScreenSelfService));
      screen = window.findChild<QWidget*>("tabSelfServiceScreen");
    }
    auto* button = screen->findChild<QWidget*>("pushButtonsendLogs");
    QVERIFY(button);
    // A QPointer becomes null when the timer object is deleted. That is how the test later tells
    // that the reading has fired.
    QPointer<QTimer> due;
    if (reading) {
      // Acts as if a screen reader were running. Switching away and back makes the profile list
      // schedule its deferred reading.
      window.setAccessibilityCheck([] { return true; });
      window.showScreen(MainWindow::ScreenAbout);
      window.showScreen(MainWindow::ScreenProfiles);
      due = window.findChild<QTimer*>("announcementTimer");
      QVERIFY(due);
    }
    ModalDriver driver;
    if (reading) {
      // Makes the reading fall due while the question is open. The timer restarts at 0 ms and 50
      // ms are processed before the question is answered with Cancel.
      driver.then([&](QWidget* widget) {
        if (!qobject_cast<QMessageBox*>(widget)) return false;
        due->start(0);
        QTest::qWait(50);
        return ModalDriver::Question(QMessageBox::Cancel)(widget);
      });
    } else if (save) {
      driver.then(ModalDriver::Question(QMessageBox::Save));
      driver.then(ModalDriver::SaveDialog([](QFileDialog*) { return false; }));
    } else {
      driver.then(ModalDriver::Question(QMessageBox::Cancel));
    }
    // A tab focus reason, as when the user reaches the button by keyboard.
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    // Space presses the focused button, as a keyboard user would.
    QTest::keyClick(button, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(driver.done(), 20000);
    if (reading) QVERIFY(due.isNull());  // it has fired
    // The window itself is modal; no dialog above it.
    QTRY_COMPARE(QApplication::activeModalWidget(), &window);
    // Where the window's focus goes once the desktop activates it again.
    QTRY_COMPARE(window.focusWidget(), button);
    // Activating the window again must put keyboard focus on the same button.
    QVERIFY(ShowActive(&window));
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(driver.unexpected, QStringList());
  }

  // The main window: its Send Logs button starts the send; closing it while
  // the tool runs hides it, and it closes once the tool has ended.
  void mainWindowWaitsForTheTool() {
    QVERIFY(WriteFakeMailProgram(mTool, 0, false, true));
    MainWindow window;
    QVERIFY(ShowActive(&window));
    window.showScreen(MainWindow::ScreenProfiles);
    auto* button = window.findChild<QWidget*>("tabProfileScreen")->findChild<QAbstractButton*>("pushButtonsendLogs");
    QVERIFY(button);
    // Resetting after the window is built drops its start-up log lines from WindowLogLines. The
    // reset also clears Lib_SendLogs' answer, so it is set again.
    fake_engine::Reset();
    fake_engine::SetNumber("Lib_SendLogs", 1);
    button->click();
    // The tool has started with the expected arguments and waits for the release.
    QTRY_COMPARE_WITH_TIMEOUT(FakeMailArguments(mTool), mailArguments(kSubject, kBody), 20000);
    button->click();  // the tool still runs: nothing more
    QCOMPARE(fake_engine::CallsTo("Lib_SendLogs").size(), size_t(1));

    // Closing while the tool runs is refused and the window hides instead.
    QVERIFY(!window.close());
    QVERIFY(window.isHidden());
    const QString closed = "0 Main Window is closed, Exiting";
    // The exit line is logged only when the close is finally accepted, after the tool ends.
    QVERIFY(!WindowLogLines().contains(closed));
    ReleaseFakeMailProgram(mTool);
    QTRY_VERIFY_WITH_TIMEOUT(WindowLogLines().contains(closed), 20000);
    // The second click is logged as ignored, and the exit line comes last.
    QCOMPARE(WindowLogLines(), (QStringList{"0 Success", "0 Send Logs ignored: the previous one has not ended",
                                            "0 Send Log succeeded", closed}));
    QVERIFY(window.isHidden());
  }
};

QTEST_MAIN(LogSenderTest)
#include "log_sender_test.moc"
