// Helpers shared by the window tests.
#ifndef PALVINE_UI_TEST_SUPPORT_H
#define PALVINE_UI_TEST_SUPPORT_H

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QString>
#include <QStringList>
#include <QWidget>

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

// A layout's items in order: a widget's or layout's object name, or "spacer".
inline QStringList LayoutItemNames(const QLayout* layout) {
  QStringList names;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    names << (item->widget()   ? item->widget()->objectName()
              : item->layout() ? item->layout()->objectName()
                               : QStringLiteral("spacer"));
  }
  return names;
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

#endif  // PALVINE_UI_TEST_SUPPORT_H
