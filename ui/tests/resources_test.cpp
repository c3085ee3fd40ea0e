// The embedded resource bundle: exactly the listed images, each of its kind
// and size and loadable, and drawn as plain SVG Tiny shapes.
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

#include "ui_test_support.h"

namespace {

// One row per bundled image. The test builds the expected bundle listing from these rows and
// checks each image against its own row.
struct Resource {
  const char* path;
  const char* kind;  // "ico", "png" or "svg"
  QSize size;        // invalid for an SVG without a fixed size
  QSize viewBox;     // SVG only; invalid when it equals the size
};

// The order here is not significant, because both the expected list and the found list are sorted
// before they are compared. For example, main.svg has no size and a 1024x1024 view box, so it must
// render at 1024x1024 by default. Its root must also carry no width or height. info_green.svg has
// a 22x22 size over a 60x60 view box.
const Resource kResources[] = {
    {":/icons/res/main.ico", "ico", {256, 256}, {}},
    {":/svg/res/raster/main.svg", "svg", {}, {1024, 1024}},
    {":/images/res/oem_logo.png", "png", {400, 208}, {}},
    {":/svg/res/raster/back.svg", "svg", {96, 96}, {}},
    {":/svg/res/raster/about.svg", "svg", {26, 26}, {}},
    {":/images/res/no_profile.png", "png", {280, 280}, {}},
    {":/svg/res/raster/Refresh-Icon.svg", "svg", {24, 24}, {}},
    {":/svg/res/raster/Trash-icon.svg", "svg", {24, 24}, {}},
    {":/svg/res/raster/More-icon.svg", "svg", {24, 24}, {}},
    {":/svg/res/raster/More-icon-grey.svg", "svg", {24, 24}, {}},
    {":/images/res/warning.png", "png", {24, 24}, {}},
    {":/images/res/selfservice_revoked.png", "png", {22, 22}, {}},
    {":/svg/res/raster/failed-red.svg", "svg", {57, 57}, {}},
    {":/images/res/Valid.png", "png", {24, 22}, {}},
    {":/svg/res/raster/info_green.svg", "svg", {22, 22}, {60, 60}},
    {":/svg/res/raster/info_orange.svg", "svg", {22, 22}, {}},
    {":/svg/res/raster/Revoke-icon.svg", "svg", {24, 24}, {}},
    {":/svg/res/raster/Revoke-icon-grey.svg", "svg", {24, 24}, {}},
};

// Plain shapes and paths only: what every SVG Tiny renderer draws alike.
const QStringList kTinyElements = {"svg", "g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};

// Filled by CollectWarnings only while that handler is installed in imageLoads, and cleared before
// each row.
QStringList g_warnings;

// Warnings, critical and fatal messages are kept. Debug and info messages are dropped rather than
// passed on.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_warnings << message;
}

// Elements that are not plain shapes, and the root's attributes.
struct SvgShape {
  // Every start element whose name is not in kTinyElements, in document order with duplicates
  // kept. An empty list means the drawing uses plain shapes only.
  QStringList foreignElements;
  // The attributes of the first start element, which is the document's root.
  QXmlStreamAttributes root;
  // Stays false when the file cannot be opened or the XML has an error, including a premature end.
  bool wellFormed = false;
};

// Walks every file under the resource root, including those of other libraries. The list is sorted
// so that it can be compared directly with a sorted expected list.
QStringList ListResources() {
  QStringList paths;
  QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  paths.sort();
  return paths;
}

SvgShape ReadSvg(const QString& path) {
  SvgShape shape;
  QFile file(path);
  // An unopenable file yields an empty shape that is not well formed, so the wellFormed check
  // fails.
  if (!file.open(QIODevice::ReadOnly)) return shape;
  QXmlStreamReader xml(&file);
  bool first = true;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // Only the first start element is the root. Later elements are checked by name only.
    if (first) shape.root = xml.attributes();
    first = false;
    if (!kTinyElements.contains(xml.name().toString())) shape.foreignElements << xml.name().toString();
  }
  shape.wellFormed = !xml.hasError();
  return shape;
}

}  // namespace

class ResourcesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  // The expected bundle is every path in kResources plus one translation catalogue for each entry
  // of kCatalogueLocales.
  void bundleHoldsExactlyTheListedPaths() {
    QStringList expected;
    for (const Resource& resource : kResources) expected << resource.path;
    for (const char* locale : kCatalogueLocales) expected << QStringLiteral(":/i18n/palvine-ui_%1.qm").arg(locale);
    expected.sort();

    // Qt's own libraries register resources too: ours are what goes away
    // when our bundle is unregistered.
    const QStringList all = ListResources();
    // Unregistering our bundle leaves only the resources of other libraries. The difference
    // between the two listings is therefore exactly our files.
    Q_CLEANUP_RESOURCE(palvine_ui);
    const QStringList qtOwn = ListResources();
    // Registers the bundle again so that the later tests can read it.
    InitUiResources();
    QStringList found;
    for (const QString& path : all) {
      if (!qtOwn.contains(path)) found << path;
    }
    // If another library used one of our prefixes, its files would be subtracted from ours and
    // hide a missing or extra file.
    for (const QString& path : qtOwn) {
      for (const char* prefix : {":/icons/", ":/svg/", ":/images/", ":/i18n/"}) QVERIFY(!path.startsWith(prefix));
    }
    QCOMPARE(found, expected);
    // Images must sit under their listed prefixes and nowhere else at the root.
    QVERIFY(!QFile::exists(QStringLiteral(":/res/main.ico")));
    QVERIFY(!QFile::exists(QStringLiteral(":/main.svg")));
  }

  // When viewBox is invalid, the viewBox column carries the size instead. Back.svg's row, for
  // example, holds 96x96 in both columns, while main.svg's row holds an invalid size and
  // 1024x1024.
  void imageLoads_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("viewBox");
    for (const Resource& resource : kResources) {
      QTest::newRow(resource.path) << QString(resource.path) << QString(resource.kind) << resource.size
                                   << (resource.viewBox.isValid() ? resource.viewBox : resource.size);
    }
  }

  void imageLoads() {
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QSize, viewBox);

    g_warnings.clear();
    // The handler is swapped in only around the loading calls and restored before any check. A
    // failing QCOMPARE returns at once and would otherwise leave it installed.
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const int images = reader.imageCount();
    const QImage image = reader.read();
    const QIcon icon(path);
    // Asking the icon for a 24x24 pixmap makes it actually render the file, so any warnings from
    // rendering are caught too.
    const QPixmap pixmap = icon.pixmap(QSize(24, 24));
    QSvgRenderer renderer;
    // Only SVG rows load the renderer. For other kinds it stays empty and is never checked.
    if (kind == QLatin1String("svg")) renderer.load(path);
    qInstallMessageHandler(previous);

    QCOMPARE(QString::fromLatin1(format), kind);
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QVERIFY(!icon.isNull());
    QVERIFY(!pixmap.isNull());
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));

    if (kind == QLatin1String("ico")) {
      // The icon file must hold a single image, and that image has the listed size.
      QCOMPARE(images, 1);
      QCOMPARE(image.size(), size);
    } else if (kind == QLatin1String("png")) {
      QCOMPARE(image.size(), size);
    } else {
      QVERIFY(renderer.isValid());
      QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), viewBox));
      // A drawing with a fixed size reports that size by default. A drawing without one falls back
      // to its view box.
      QCOMPARE(renderer.defaultSize(), size.isValid() ? size : viewBox);
      const SvgShape shape = ReadSvg(path);
      QVERIFY(shape.wellFormed);
      QCOMPARE(shape.foreignElements, QStringList());
      QCOMPARE(shape.root.value("version").toString(), QStringLiteral("1.2"));
      QCOMPARE(shape.root.value("baseProfile").toString(), QStringLiteral("tiny"));
      // No fixed size: the picture takes the size of the box it is drawn into.
      QCOMPARE(shape.root.hasAttribute("width"), size.isValid());
      QCOMPARE(shape.root.hasAttribute("height"), size.isValid());
    }
  }

  // Each committed PNG (and the icon) is its SVG source as rendered now:
  // editing a source without running scripts/render-art fails here.
  void bitmapsMatchTheirSources_data() {
    QTest::addColumn<QString>("bitmap");
    QTest::addColumn<QString>("source");
    const QString res = QStringLiteral(PALVINE_UI_SOURCE_DIR "/res/");
    for (const Resource& resource : kResources) {
      // completeBaseName drops only the last suffix, so oem_logo.png is compared with
      // res/art/oem_logo.svg.
      const QString name = QFileInfo(resource.path).completeBaseName();
      if (QLatin1String(resource.kind) == QLatin1String("png")) {
        QTest::newRow(resource.path) << QString(resource.path) << res + "art/" + name + ".svg";
      }
    }
    // The icon has no art source. It is compared with the same raster SVG that is bundled as
    // main.svg.
    QTest::newRow("main.ico") << QStringLiteral(":/icons/res/main.ico") << res + "raster/main.svg";
  }

  void bitmapsMatchTheirSources() {
    QFETCH(QString, bitmap);
    QFETCH(QString, source);
    // Both images are compared in ARGB32, so pixel() returns the same kind of value from each.
    const QImage committed = QImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    QSvgRenderer renderer(source);
    QVERIFY2(renderer.isValid(), qPrintable(source));
    const SvgShape shape = ReadSvg(source);
    // The source must also use plain shapes only, so the committed bitmap cannot depend on
    // features that other renderers draw differently.
    QCOMPARE(shape.foreignElements, QStringList());
    // The fresh image takes the committed bitmap's size. The renderer scales the drawing to fill
    // it, so a 256x256 icon is compared at 256x256.
    QImage fresh(committed.size(), QImage::Format_ARGB32);
    fresh.fill(Qt::transparent);
    {
      QPainter painter(&fresh);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter);
    }
    // worst becomes the largest absolute difference in any channel of any pixel. A red of 200
    // against 193 counts as 7 and still passes the limit of 8.
    int worst = 0;
    for (int y = 0; y < fresh.height(); ++y) {
      for (int x = 0; x < fresh.width(); ++x) {
        const QRgb a = committed.pixel(x, y);
        const QRgb b = fresh.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      }
    }
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
  }
};

QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
