// Stand-in for the main window's announcer and Send Logs slot until the main
// window joins this tree.
#ifndef WINDOWCALLS_H
#define WINDOWCALLS_H

class QWidget;

inline void AnnounceInWindow(QWidget*) {}
inline void SendLogsThroughWindow() {}

#endif  // WINDOWCALLS_H
