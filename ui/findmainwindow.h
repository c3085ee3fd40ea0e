#ifndef FINDMAINWINDOW_H
#define FINDMAINWINDOW_H

class QMainWindow;

// The first of the application's top-level widgets that is a QMainWindow, or
// null: the receiver of the cards' signals, which the screens connect by
// signature so that any window with those slot names serves (tests use a
// stand-in).
QMainWindow* findMainWindow();

#endif  // FINDMAINWINDOW_H
