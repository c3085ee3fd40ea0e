#include "worker.h"

#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

std::atomic<bool> gHoldUntilReturned{false};

// Under the test seam, returns only once the call has returned and its
// thread has emitted `finished`.
void StartCall(QThread& thread) {
  thread.start(QThread::InheritPriority);
  if (gHoldUntilReturned.load()) thread.wait();
}

}  // namespace

void setRunOnWorkerHoldsUntilReturned(bool hold) { gHoldUntilReturned = hold; }

void runOnWorker(std::function<void()> call) {
  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create(std::move(call)));
  // Queued and connected before start(): a call that ends before exec() has
  // begun still ends the loop, and a direct quit() from the worker would be lost.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  StartCall(*thread);
  loop.exec();
  // The loop also ends when the application quits (its window closed); the
  // call's thread must still end before it is destroyed.
  thread->wait();
}
