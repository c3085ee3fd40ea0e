// Runs one engine call that may wait (network, local service) off the
// user-interface thread, while that thread keeps serving its events.
#ifndef WORKER_H
#define WORKER_H

#include <functional>

// Runs `call` on a new thread and waits for it in a nested event loop; returns
// once the call has returned and its thread has ended. The caller sets the
// window busy first: timers, paints and input are served meanwhile.
void runOnWorker(std::function<void()> call);

// For tests: while set, the window thread enters the loop only once the call
// has returned, the order in which a quick call outruns the loop.
void setRunOnWorkerHoldsUntilReturned(bool hold);

#endif  // WORKER_H
