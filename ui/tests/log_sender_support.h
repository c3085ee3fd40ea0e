// Helpers for the Send Logs tests: a fake mail program and a driver that answers the question, save dialog and warnings.
#ifndef PALVINE_LOG_SENDER_SUPPORT_H
#define PALVINE_LOG_SENDER_SUPPORT_H

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

// A shell script standing in for the mail tool: it writes its arguments,
// NUL-separated, to "<script>.argv", waits for "<script>.release" when told
// to, then exits with `exitCode` (or, when `crash`, dies of SIGSEGV).
inline bool WriteFakeMailProgram(const QString& path, int exitCode, bool crash, bool hold) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray script = "#!/bin/sh\nulimit -c 0\nprintf '%s\\0' \"$@\" > \"$0.argv.tmp\"\nmv \"$0.argv.tmp\" \"$0.argv\"\n";
  if (hold) script += "while [ ! -e \"$0.release\" ]; do sleep 0.01; done\n";
  script += crash ? QByteArray("kill -SEGV $$\n") : "exit " + QByteArray::number(exitCode) + "\n";
  file.write(script);
  file.close();
  return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The arguments the fake mail program was started with; empty when it never ran.
inline QStringList FakeMailArguments(const QString& path) {
  QFile file(path + QStringLiteral(".argv"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList arguments;
  for (const QByteArray& argument : file.readAll().split('\0')) arguments << QString::fromUtf8(argument);
  arguments.removeLast();  // after the final NUL
  return arguments;
}

inline void ReleaseFakeMailProgram(const QString& path) {
  QFile file(path + QStringLiteral(".release"));
  file.open(QIODevice::WriteOnly);
}

// Answers modal dialogs from a timer, in the order given. A dialog that no
// step accepts and that stays is rejected and recorded as unexpected, so that
// a test fails instead of waiting for ever.
class ModalDriver : public QObject {
 public:
  // Returns false when the widget is not the one the step is for.
  using Step = std::function<bool(QWidget*)>;

  ModalDriver() {
    connect(&mTimer, &QTimer::timeout, this, &ModalDriver::poll);
    mTimer.start(10);
  }
  void then(Step step) { mSteps.push_back(std::move(step)); }
  bool done() const { return mSteps.empty(); }
  QStringList unexpected;

  struct Seen {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    bool parented = false;
  };
  // The question after a failed mailing: records it, then presses `button`.
  static Step Question(QMessageBox::StandardButton button, Seen* seen = nullptr) {
    return [button, seen](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || box->icon() != QMessageBox::Critical) return false;
      if (seen) *seen = {box->windowTitle(), box->text(), box->standardButtons(), box->parent() != nullptr};
      Press(box, button);
      return true;
    };
  }
  // The save dialog: `act` inspects and fills it; it is then accepted, or
  // rejected when `act` returns false.
  static Step SaveDialog(std::function<bool(QFileDialog*)> act) {
    return [act](QWidget* widget) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (!dialog) return false;
      const bool accept = act(dialog);
      QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject", Qt::QueuedConnection);
      return true;
    };
  }
  // The file dialog's own question before replacing a file.
  static Step ConfirmReplace() {
    return [](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->button(QMessageBox::Yes)) return false;
      Press(box, QMessageBox::Yes);
      return true;
    };
  }
  // A warning: records its title and texts, then presses OK.
  static Step Warning(QStringList* seen) {
    return [seen](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || box->icon() != QMessageBox::Warning || box->button(QMessageBox::Yes)) return false;
      *seen << box->windowTitle() << box->text() << box->informativeText();
      Press(box, QMessageBox::Ok);
      return true;
    };
  }

 private:
  static void Press(QMessageBox* box, QMessageBox::StandardButton button) {
    QMetaObject::invokeMethod(box->button(button), "click", Qt::QueuedConnection);
  }

  void poll() {
    QWidget* widget = QApplication::activeModalWidget();
    if (!widget || widget == mHandled) return;
    if (!mSteps.empty() && mSteps.front()(widget)) {
      mSteps.pop_front();
      mHandled = widget;
      return;
    }
    // A dialog that has just been answered may still be on top for a moment
    // (its parent too, while it closes): only one that stays is unexpected.
    mUnmatchedPolls = widget == mUnmatched ? mUnmatchedPolls + 1 : 0;
    mUnmatched = widget;
    if (mUnmatchedPolls < 200) return;
    mHandled = widget;
    unexpected << QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), widget->windowTitle());
    if (auto* dialog = qobject_cast<QDialog*>(widget)) QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
  }

  QTimer mTimer;
  std::deque<Step> mSteps;
  QPointer<QWidget> mHandled;
  QPointer<QWidget> mUnmatched;
  int mUnmatchedPolls = 0;
};

#endif  // PALVINE_LOG_SENDER_SUPPORT_H
