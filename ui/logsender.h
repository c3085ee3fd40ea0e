#ifndef LOGSENDER_H
#define LOGSENDER_H

#include <QObject>
#include <QPointer>
#include <QString>

class QDateTime;
class QProcess;
class QWidget;

// Mails the engine's log archive through the desktop's mail tool and, when
// mailing fails, offers to save the archive; MainWindow's Send Logs slot and
// close event drive it. The tool runs without blocking the window.
class LogSender : public QObject {
  Q_OBJECT

 public:
  // The desktop's mail tool; tests put their own program in its place.
  static QString mailProgram;

  explicit LogSender(QObject* parent = nullptr);
  ~LogSender() override;

  // Has the engine write the archive and starts the mail tool. Does nothing
  // (and returns false) while an earlier send has not ended.
  bool send();

  // From the start of a send until its question, save dialog and copy are done.
  bool running() const { return mRunning; }

  // Ending the process while the tool runs would take the user's mail client
  // with it: the window hides instead, and is closed once the tool has ended
  // (its outcome logged, nothing asked).
  void closeWhenDone(QWidget* window);
  // The window stays after all (a link was handed over meanwhile).
  void cancelClose() { mWindowToClose = nullptr; }

  // The archive's name offered in the save dialog for a local time.
  static QString proposedFileName(const QDateTime& localTime);

 signals:
  // A send has ended: mailed, saved, cancelled or failed.
  void finished();
  // The question after a failed mailing, and the dialogs that followed it,
  // have been closed.
  void questionClosed();

 private:
  void toolEnded();
  void offerToSave(const QString& subject);
  void end();

  bool mRunning = false;
  QProcess* mProcess = nullptr;
  QString mHome;
  QString mArchive;
  QPointer<QWidget> mWindowToClose;
};

#endif  // LOGSENDER_H
