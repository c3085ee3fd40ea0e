// The window and both cards load the image format plugins of the pictures
// they show (the window icon's ICO and the SVG drawings) and no other: Qt
// asks every installed plugin before its own PNG reader unless the format is
// named, which loaded ten plugins and their libraries at every start.
#include <link.h>

#include <QtTest>

#include <memory>

#include "fake_engine.h"
#include "mainwindow.h"
#include "profileitemform.h"
#include "selfserviceitemform.h"
#include "ui_test_support.h"

namespace {

QStringList LoadedImagePlugins() {
  QStringList plugins;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const QString name = QString::fromLocal8Bit(info->dlpi_name);
        if (name.contains(QLatin1String("/imageformats/"))) static_cast<QStringList*>(out)->append(name);
        return 0;
      },
      &plugins);
  return plugins;
}

}  // namespace

class ImagePluginsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitUiResources(); }

  void onlyThePluginsOfTheShownPictures() {
    fake_engine::Reset();
    fake_engine::SetText("Lib_ProfileList", R"({"count": 1, "profiles": [{"index": 0, "organization": "Acme",
        "friendlyname": "alpha", "ssid": "alpha", "updated": 1749981600, "expires": 1785920400,
        "isexpired": true, "isauthfailed": false, "isrevoked": true}]})");
    auto window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->showScreen(MainWindow::ScreenAbout);
    window->showScreen(MainWindow::ScreenProfiles);
    ProfileItemForm profile;
    SelfServiceItemForm credential;
    profile.show();
    credential.show();
    QCoreApplication::processEvents();
    for (const QString& plugin : LoadedImagePlugins()) {
      QVERIFY2(plugin.endsWith(QLatin1String("/libqico.so")) || plugin.endsWith(QLatin1String("/libqsvg.so")),
               qPrintable(plugin));
    }
  }
};

QTEST_MAIN(ImagePluginsTest)
#include "image_plugins_test.moc"
