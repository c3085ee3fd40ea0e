// Helpers shared by the window tests.
#ifndef PALVINE_UI_TEST_SUPPORT_H
#define PALVINE_UI_TEST_SUPPORT_H

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <QtTest>

#include <cstdlib>

// The library's resource bundle (images and catalogues).
inline void InitUiResources() { Q_INIT_RESOURCE(palvine_ui); }

// The widget as it paints itself on a white page (no window background).
inline QImage RenderOnWhite(QWidget* widget, QSize size = QSize()) {
  QImage image(size.isValid() ? size : widget->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

inline bool Near(QColor actual, QColor expected, int tolerance) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

inline QString ColourText(QColor colour) {
  return QStringLiteral("rgb(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// Keeps a grab under <build>/ui-screenshots for review.
inline void SaveShot(const QImage& image, const QString& name) {
  QDir().mkpath(QStringLiteral(PALVINE_UI_SHOT_DIR));
  image.save(QStringLiteral(PALVINE_UI_SHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Shows a window and makes it the active one, also under an X server
// without a window manager.
inline bool ShowActive(QWidget* window) {
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return false;
  QApplication::setActiveWindow(window);
  return QApplication::activeWindow() == window;
}

#endif  // PALVINE_UI_TEST_SUPPORT_H
