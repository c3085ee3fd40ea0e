// Helpers shared by the window tests.
#ifndef PALVINE_UI_TEST_SUPPORT_H
#define PALVINE_UI_TEST_SUPPORT_H

#include <QApplication>
#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTranslator>
#include <QWidget>
#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <string>

// A link whose payload parses ({"token": "a", "config_endpoint": "b"}): the
// window takes it to its consent screen.
inline constexpr char kLink[] = "selvodp://provision?data=eyJ0b2tlbiI6ImEiLCJjb25maWdfZW5kcG9pbnQiOiJiIn0";
// Another one ({"token": "b", "config_endpoint": "c"}).
inline constexpr char kSecondLink[] = "selvodp://provision?data=eyJ0b2tlbiI6ImIiLCJjb25maWdfZW5kcG9pbnQiOiJjIn0";

// The library's resource bundle (images and catalogues).
inline void InitUiResources() { Q_INIT_RESOURCE(palvine_ui); }

// Dates shown in one time zone whatever the machine's.
inline void UseTimeZone(const char* zone) {
  qputenv("TZ", zone);
  tzset();
}

// The window's toasts, oldest first: all of them, or those still showing.
inline QList<QLabel*> WindowToasts(const QWidget* window, bool showingOnly = false) {
  QList<QLabel*> toasts;
  for (QObject* child : window->children()) {
    auto* label = qobject_cast<QLabel*>(child);
    if (label && label->objectName() == QLatin1String("toast") && (!showingOnly || label->isVisible())) {
      toasts << label;
    }
  }
  return toasts;
}

// Their texts.
inline QStringList WindowToastTexts(const QWidget* window, bool showingOnly = false) {
  QStringList texts;
  for (const QLabel* toast : WindowToasts(window, showingOnly)) texts << toast->text();
  return texts;
}

// The engine's profile list of these SSIDs in store order, all of one
// organisation; each enrolled at the same time unless named in `reenrolled`
// (enrolled again a minute later).
inline std::string ProfileListOf(const QStringList& ssids, const QString& reenrolled = QString()) {
  constexpr qint64 kUpdated = 1749981600;
  QStringList profiles;
  for (int i = 0; i < ssids.size(); ++i) {
    profiles << QStringLiteral("{\"index\": %1, \"organization\": \"Acme\", \"friendlyname\": \"%2\", "
                               "\"ssid\": \"%2\", \"updated\": %3, \"expires\": 1785920400, "
                               "\"isexpired\": false, \"isauthfailed\": false, \"isrevoked\": false}")
                    .arg(i)
                    .arg(ssids[i])
                    .arg(ssids[i] == reenrolled ? kUpdated + 60 : kUpdated);
  }
  return QStringLiteral("{\"count\": %1, \"profiles\": [%2]}").arg(ssids.size()).arg(profiles.join(", ")).toStdString();
}

// "Net 0" .. "Net <count-1>".
inline QStringList Nets(int count) {
  QStringList ssids;
  for (int i = 0; i < count; ++i) ssids << QStringLiteral("Net %1").arg(i);
  return ssids;
}

// Writes the whole file anew; false when any byte could not be written.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = file.write(bytes) == bytes.size();
  file.close();
  return written;
}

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

// Shows a window and waits until it is the active one, also under an X
// server without a window manager: the keyboard's focus needs an active
// window, and an exposed one may not be active yet (under load it often is
// not).
inline bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window) && QApplication::activeWindow() == window;
}

// The nineteen locales of the catalogues.
inline const char* const kCatalogueLocales[] = {"ar_SA", "da_DK", "de_DE", "en_US", "es_ES", "eu_ES", "fr_FR",
                                                "hi_IN", "it_IT", "ja_JP", "ko_KR", "nl_NL", "nn_NO", "pl_PL",
                                                "pt_BR", "ru_RU", "sv_SE", "tr_TR", "zh_CN"};

// The catalogue of `locale`, installed as the start-up installs it, for the
// life of the object.
class InstalledCatalogue {
 public:
  explicit InstalledCatalogue(const QString& locale)
      : mLoaded(mTranslator.load(QStringLiteral(":/i18n/palvine-ui_") + locale)) {
    if (mLoaded) QCoreApplication::installTranslator(&mTranslator);
  }
  ~InstalledCatalogue() { QCoreApplication::removeTranslator(&mTranslator); }
  InstalledCatalogue(const InstalledCatalogue&) = delete;
  InstalledCatalogue& operator=(const InstalledCatalogue&) = delete;

  bool loaded() const { return mLoaded; }
  QString translate(const char* context, const char* source) const { return mTranslator.translate(context, source); }

 private:
  QTranslator mTranslator;
  bool mLoaded;
};

// What a tooltip shows, rich or plain.
inline QString ShownTooltip(const QString& tooltip) {
  if (!Qt::mightBeRichText(tooltip)) return tooltip;
  QTextDocument document;
  document.setHtml(tooltip);
  return document.toPlainText();
}

// The name a screen reader speaks for `object`.
inline QString SpokenName(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// A named descendant, with a warning when there is none.
template <typename T>
T* Child(QObject* parent, const char* name) {
  auto* child = parent->findChild<T*>(QLatin1String(name));
  if (!child) qWarning("no child %s", name);
  return child;
}

#endif  // PALVINE_UI_TEST_SUPPORT_H
