// The reference for the window's start-up figures: an empty Qt Widgets
// window of the main window's fixed size, started the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(353, 595);
  window.show();
  return QApplication::exec();
}
