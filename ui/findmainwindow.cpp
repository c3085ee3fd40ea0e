/*
 * Returns the first QMainWindow among the top-level widgets, in the order Qt lists them.
 */
#include "findmainwindow.h"

#include <QApplication>
#include <QMainWindow>

QMainWindow* findMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<QMainWindow*>(widget)) return window;
  }
  return nullptr;
}
