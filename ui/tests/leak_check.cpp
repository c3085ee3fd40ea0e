// Leaks one engine text from inside the event loop, as a faulty window would:
// in the sanitizer build LeakSanitizer must report it despite the suppressions
// the window tests run with.
#include <QApplication>
#include <QTimer>

#include "palvine.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTimer::singleShot(0, [] {
    char* text = nullptr;
    Lib_ProfileList(&text);
    text = nullptr;  // never freed
    QApplication::quit();
  });
  return app.exec();
}
