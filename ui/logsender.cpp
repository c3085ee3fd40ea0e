/*
 * Drives one log send at a time. send() has the engine write the archive into the home folder,
 * then starts the mail tool without waiting. toolEnded() logs the outcome and, unless a window
 * waits to close, asks whether to save the archive. mRunning spans from send() to end(), which
 * emits finished() and closes any window handed to closeWhenDone(). mHome and mArchive, set by
 * send(), are the paths offerToSave works from.
 */
#include "logsender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include "applog.h"
#include "palvine.h"

namespace {

const char kProductName[] = "Vyx Selvo Networking Palvine";
const char kCancelled[] = "Send Logs failed ot cancelled";

// The texts shown belong to the main window's catalogue entries.
QString Subject() { return QCoreApplication::translate("MainWindow", "%1 Logs").arg(kProductName); }

// The main window's lines.
#define SEND_LOG(level, message) appLog("mainwindow", __LINE__, (message), (level))

// The log line for a mail tool that did not end with 0.
QString FailureLine(const QProcess& process) {
  // Ordered from the process's own failures to the tool's answer: a start failure, then a crash,
  // then codes 1 to 5 as text, any other code shown as its number.
  if (process.error() == QProcess::FailedToStart) {
    return QStringLiteral("Send Log failed: Unable to start %1").arg(process.program());
  }
  if (process.exitStatus() == QProcess::CrashExit) {
    return QStringLiteral("Send Log failed: %1 crashed").arg(process.program());
  }
  // xdg-utils' exit codes.
  switch (process.exitCode()) {
    case 1: return QStringLiteral("Send Log failed: Error in command line syntax.");
    case 2: return QStringLiteral("Send Log failed: One of the files passed on the command line did not exist.");
    case 3: return QStringLiteral("Send Log failed:  A required tool could not be found.");
    case 4: return QStringLiteral("Send Log failed: The action failed.");
    case 5: return QStringLiteral("Send Log failed: No permission to read one of the files passed on the command line.");
    default: return QStringLiteral("Send Log failed: Uknown error %1").arg(process.exitCode());
  }
}

// QFile::copy never replaces a file; the save dialog has already confirmed
// the replacement, and QSaveFile keeps the old file until the copy is whole.
// The copy is owner-only like the archive (MAC addresses, the machine's
// identity, certificate thumbprints), whatever mode a replaced file had.
bool CopyReplacing(const QString& from, const QString& to, QString* error) {
  // The whole archive is read before the target opens, so a read error leaves the target
  // untouched.
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) {
    *error = source.errorString();
    return false;
  }
  const QByteArray content = source.readAll();
  if (source.error() != QFileDevice::NoError) {
    *error = source.errorString();
    return false;
  }
  QSaveFile target(to);
  // Any failed step returns without commit, so QSaveFile discards its temporary file and an
  // existing target stays as it was.
  if (!target.open(QIODevice::WriteOnly) || !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      target.write(content) != content.size() || !target.commit()) {
    *error = target.errorString();
    return false;
  }
  return true;
}

}  // namespace

// send() starts this program with the archive, subject and body as its arguments.
QString LogSender::mailProgram = QStringLiteral("/usr/bin/xdg-email");

LogSender::LogSender(QObject* parent) : QObject(parent) {}

LogSender::~LogSender() = default;

QString LogSender::proposedFileName(const QDateTime& localTime) {
  // Day, month, four-digit year, then hour, minute and second in 24-hour form, each zero-padded,
  // follow the product name directly, before the .zip extension.
  return kProductName + localTime.toString(QStringLiteral("ddMMyyyy-hhmmss")) + QStringLiteral(".zip");
}

bool LogSender::send() {
  // Checked first, so a second click neither rewrites the archive nor starts a second tool.
  if (mRunning) {
    SEND_LOG(kLogInfo, QStringLiteral("Send Logs ignored: the previous one has not ended"));
    return false;
  }
  mRunning = true;
  const QString subject = Subject();
  // A result below 1 is treated further down as a failed or cancelled write.
  const int64_t written = Lib_SendLogs();
  const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
  // Early exits still go through end(), so running() drops and finished() is emitted; true means
  // the send was taken up.
  if (homes.isEmpty()) {
    SEND_LOG(kLogError, QStringLiteral("Unable to get home directory"));
    end();
    return true;
  }
  mHome = homes.first();
  mArchive = mHome + QStringLiteral("/SelvoPalvineLogs.zip");
  if (written < 1) {
    SEND_LOG(kLogError, kCancelled);
    end();
    return true;
  }
  SEND_LOG(kLogInfo, QStringLiteral("Success"));

  // Parented to this sender, so it goes with it; toolEnded() normally frees it.
  mProcess = new QProcess(this);
  mProcess->setProcessChannelMode(QProcess::MergedChannels);
  // Nobody reads the tool's output; drop it as it comes.
  connect(mProcess, &QProcess::readyRead, mProcess, [process = mProcess] { process->readAll(); });
  connect(mProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &LogSender::toolEnded);
  // A tool that never started reports no finished().
  connect(mProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Other errors, such as a crash, also bring finished(), so only a failed start calls
    // toolEnded() from here.
    if (error == QProcess::FailedToStart) toolEnded();
  });
  mProcess->start(mailProgram,
                  {QStringLiteral("--utf8"), QStringLiteral("--attach"), mArchive, QStringLiteral("--subject"),
                   subject, QStringLiteral("--body"), QCoreApplication::translate("MainWindow", "Application Logs Attached")},
                  QIODevice::ReadWrite);
  return true;
}

void LogSender::toolEnded() {
  // Cleared first, so a second signal for the same process returns at once; deleteLater keeps the
  // object readable for the checks below.
  if (!mProcess) return;
  QProcess* process = mProcess;
  mProcess = nullptr;
  process->deleteLater();
  // Mailed only when the tool started, exited normally and returned 0; exit code 3, for example,
  // logs the missing-tool line.
  const bool mailed = process->error() != QProcess::FailedToStart && process->exitStatus() == QProcess::NormalExit &&
                      process->exitCode() == 0;
  if (mailed) {
    SEND_LOG(kLogInfo, QStringLiteral("Send Log succeeded"));
  } else {
    SEND_LOG(kLogError, FailureLine(*process));
    // With a window waiting to close, nothing is asked: the outcome is logged and end() closes the
    // window.
    if (mWindowToClose) {
      SEND_LOG(kLogError, kCancelled);
    } else {
      offerToSave(Subject());
      // Emitted once offerToSave's modal dialogs have all returned, and before end().
      emit questionClosed();
    }
  }
  end();
}

void LogSender::offerToSave(const QString& subject) {
  QString question = QCoreApplication::translate(
      "MainWindow", "Error occurred in an attempt to send.\\nDo you want to save logs as zip to send later ?");
  // The catalogue text holds a literal backslash and n, turned here into a real line break.
  question.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::Critical, subject, question, QMessageBox::Save | QMessageBox::Cancel);
  if (box.exec() != QMessageBox::Save) {
    SEND_LOG(kLogError, kCancelled);
    return;
  }

  // Downloads under the home folder is proposed when it exists, otherwise the home folder itself.
  QString folder = mHome + QStringLiteral("/Downloads");
  if (!QFileInfo(folder).isDir()) folder = mHome;
  QFileDialog dialog(nullptr, subject);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setViewMode(QFileDialog::List);
  dialog.setDirectory(folder);
  dialog.selectFile(proposedFileName(QDateTime::currentDateTime()));
  // An accepted dialog with no file selected counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    SEND_LOG(kLogError, kCancelled);
    return;
  }
  const QString target = dialog.selectedFiles().first();

  // Saving onto the archive itself leaves it where it is.
  const bool ontoArchive = QFileInfo(target) == QFileInfo(mArchive);
  QString error;
  if (!ontoArchive && !CopyReplacing(mArchive, target, &error)) {
    QMessageBox warning(QMessageBox::Warning, subject,
                        QCoreApplication::translate("MainWindow", "The logs could not be saved to %1.")
                            .arg(QDir::toNativeSeparators(target)),
                        QMessageBox::Ok);
    warning.setInformativeText(error);
    warning.exec();
    SEND_LOG(kLogError, kCancelled);
    return;
  }
  // The archive is removed only after a whole copy, so a failed save leaves it for another try.
  if (!ontoArchive) QFile::remove(mArchive);
  SEND_LOG(kLogInfo, QStringLiteral("Log file saved to : %1").arg(target));
}

void LogSender::closeWhenDone(QWidget* window) {
  // Nothing is running, so there is nothing to wait for and the window closes at once.
  if (!mRunning) {
    window->close();
    return;
  }
  window->hide();
  // Held by QPointer, so a window destroyed meanwhile reads as null in end().
  mWindowToClose = window;
}

void LogSender::end() {
  // Cleared before finished(), so a handler of that signal already sees running() as false.
  mRunning = false;
  emit finished();
  // The member is cleared before close(), so a close that reaches back into the sender finds no
  // window waiting.
  if (QPointer<QWidget> window = mWindowToClose) {
    mWindowToClose = nullptr;
    window->close();
  }
}
