#include "startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>

#include <sys/stat.h>

#include "applicationversion.h"
#include "applog.h"
#include "mainwindow.h"
#include "palvine.h"
#include "returnkey.h"

#define MAIN_LOG(level, message) appLog("main", __LINE__, (message), (level))

namespace {

constexpr char kDataFolder[] = ".selvo-palvine";
constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";

// The window paints with the raster engine only, yet on X Qt loads GLX and
// the whole OpenGL driver to pick the window's visual: about half of a start
// to the first paint. The user's own choice wins; ours is dropped once the
// window exists, so that nothing this program starts inherits it.
bool skipGlIntegration() {
  if (qEnvironmentVariableIsSet(kGlIntegration)) return false;
  qputenv(kGlIntegration, "none");
  return true;
}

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

std::unique_ptr<QTranslator> installQtCatalogue(const QString& localeName) {
  auto translator = std::make_unique<QTranslator>();
  // "qtbase_de_DE" falls back to "qtbase_de": Qt's catalogues are mostly per
  // language.
  if (!localeName.isEmpty() && translator->load(QStringLiteral("qtbase_") + localeName,
                                                QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.get());
  }
  return translator;
}

void setApplicationIdentity() {
  QCoreApplication::setOrganizationName(QLatin1String(kOrganisationName));
  QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
  QCoreApplication::setApplicationVersion(QLatin1String(kApplicationVersion));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/res/main.ico")));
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

int runApplication(int& argc, char** argv) {
  // A static library's own registration of its resources may be dropped by
  // the linker: images, icon and catalogues are registered here.
  Q_INIT_RESOURCE(palvine_ui);
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  const bool glSkipped = skipGlIntegration();
  int status = 0;
  {
    QApplication application(argc, argv);
    const std::unique_ptr<QTranslator> translator = installSystemCatalogue();
    const std::unique_ptr<QTranslator> qtTranslator =
        installQtCatalogue(translator->isEmpty() ? QString() : QLocale::system().name());
    setApplicationIdentity();
    installReturnKeyPress();

    const QByteArray dataFolder = ensureDataFolder(QDir::homePath()).toLocal8Bit();
    if (!Lib_LogInit("ui", dataFolder.constData())) return 2;
    MAIN_LOG(kLogInfo, QCoreApplication::arguments().value(0));
    MAIN_LOG(kLogInfo, QLatin1String(kApplicationVersion));

    const QByteArray argument = startupArgument(argc, argv);
    if (Lib_StartInstance(argument.constData()) != 0) {
      MAIN_LOG(kLogWarning, QStringLiteral("!!! Found another instance. exiting."));
      status = 2;
    } else {
      MAIN_LOG(kLogInfo, QStringLiteral("First instance."));
      auto window = std::make_unique<MainWindow>();
      window->show();
      if (glSkipped) qunsetenv(kGlIntegration);
      status = QApplication::exec();
      Lib_StopInstance();
      window.reset();
    }
    Lib_LogClose();
  }
  return status;
}
