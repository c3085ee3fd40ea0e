// Renders the bitmap artwork from its SVG sources: every res/art/<name>.svg
// becomes res/<name>.png at the SVG's own size, and res/raster/main.svg
// becomes the 256 x 256 window icon res/main.ico.
// Usage: palvine-ui-render-art <ui source folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage Render(const QString& svgPath, QSize size) {
  QSvgRenderer renderer(svgPath);
  if (!renderer.isValid()) return {};
  if (!size.isValid()) size = renderer.defaultSize();
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

// Qt's own writer stores the entry as an uncompressed bitmap. A PNG entry
// would be a third of the size, but Qt reads it by probing every image format
// plugin, which at start-up loads all of them and their libraries.
bool WriteIcon(const QImage& image, const QString& path) { return image.save(path, "ICO"); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <ui source folder>\n", argv[0]);
    return 2;
  }
  const QDir ui(QString::fromLocal8Bit(argv[1]));
  int failures = 0;
  const QStringList sources = QDir(ui.filePath("res/art")).entryList({"*.svg"}, QDir::Files, QDir::Name);
  for (const QString& name : sources) {
    const QImage image = Render(ui.filePath("res/art/" + name), QSize());
    const QString target = ui.filePath("res/" + QFileInfo(name).completeBaseName() + ".png");
    if (image.isNull() || !image.save(target, "PNG")) {
      std::fprintf(stderr, "cannot render %s\n", qPrintable(name));
      ++failures;
    }
  }
  const QImage icon = Render(ui.filePath("res/raster/main.svg"), QSize(256, 256));
  if (icon.isNull() || !WriteIcon(icon, ui.filePath("res/main.ico"))) {
    std::fprintf(stderr, "cannot write main.ico\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
