#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <sys/stat.h>

namespace {

constexpr char kDataFolder[] = ".selvo-palvine";

}  // namespace

QString catalogueName(const QString& localeName) { return QStringLiteral("palvine-ui_") + localeName; }

bool isRightToLeftCatalogue(const QString& catalogueName) { return catalogueName.contains(QLatin1String("_ar_")); }

std::unique_ptr<QTranslator> installSystemCatalogue() {
  auto translator = std::make_unique<QTranslator>();
  const QString name = catalogueName(QLocale::system().name());
  if (translator->load(QStringLiteral(":/i18n/") + name)) {
    QCoreApplication::installTranslator(translator.get());
    if (isRightToLeftCatalogue(name)) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  }
  return translator;
}

QByteArray startupArgument(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return QByteArray();
  return QString::fromUtf8(argv[1]).toLocal8Bit();
}

QString ensureDataFolder(const QString& home) {
  const QString path = QDir(home).absoluteFilePath(QLatin1String(kDataFolder));
  if (!QFileInfo::exists(path)) {
    // mkdir itself, since Qt 5 cannot create a folder with a mode: the folder
    // holds keys and must never be readable by others, not even briefly.
    ::mkdir(QFile::encodeName(path).constData(), 0700);
  }
  return path;
}
