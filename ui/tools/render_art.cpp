// Renders the bitmap artwork from its SVG sources: every res/art/<name>.svg
// becomes res/<name>.png at the SVG's own size, and res/raster/main.svg
// becomes the 256 x 256 window icon res/main.ico.
// Usage: palvine-ui-render-art <ui source folder>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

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

// Qt writes icon files only with uncompressed bitmap entries; a 256 x 256
// entry stored as PNG keeps the file small, so the container is written here.
bool WriteIcon(const QImage& image, const QString& path) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;

  QByteArray icon;
  auto put16 = [&icon](quint16 value) {
    const quint16 le = qToLittleEndian(value);
    icon.append(reinterpret_cast<const char*>(&le), 2);
  };
  auto put32 = [&icon](quint32 value) {
    const quint32 le = qToLittleEndian(value);
    icon.append(reinterpret_cast<const char*>(&le), 4);
  };
  put16(0);  // reserved
  put16(1);  // type: icon
  put16(1);  // one image
  icon.append(char(0));  // width 256 is written as 0
  icon.append(char(0));  // height 256 is written as 0
  icon.append(char(0));  // no palette
  icon.append(char(0));  // reserved
  put16(1);   // colour planes
  put16(32);  // bits per pixel
  put32(quint32(png.size()));
  put32(6 + 16);  // offset of the image data
  icon.append(png);

  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(icon) == icon.size();
}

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
