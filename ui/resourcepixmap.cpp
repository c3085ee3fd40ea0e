#include "resourcepixmap.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>

QPixmap resourcePixmap(const QString& path) {
  // Decoded once: a long list shows the same pictures on every card.
  const QString key = QStringLiteral("palvine-resource:") + path;
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  pixmap = QPixmap::fromImage(reader.read());
  if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
  return pixmap;
}
