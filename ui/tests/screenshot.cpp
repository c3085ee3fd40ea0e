// Renders the window's screens to PNG files for review, in several locales.
// Usage: palvine-ui-screenshot <output folder> [locale...]
// scripts/screenshots runs it under Xvfb; every picture is taken from the X
// server's copy of the window, as a user would see it.
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

#include "buttonpalvineform.h"
#include "buttonpalvineform2.h"
#include "fake_engine.h"
#include "initialanimationform.h"
#include "initialscreenform.h"
#include "logsender.h"
#include "stepareaform.h"

namespace {

void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Save(QWidget* window, const QDir& folder, const QString& name) {
  QApplication::processEvents();
  window->repaint();
  Settle(150);
  const QPixmap shot = window->screen()->grabWindow(window->winId());
  const QString path = folder.filePath(name + ".png");
  const bool saved = !shot.isNull() && shot.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

// A white window the size of the main window, holding `screen` as the main
// window holds its screens.
QWidget* Window(QWidget* screen) {
  auto* window = new QWidget;
  window->setStyleSheet("background-color: rgb(255, 255, 255);");
  window->setFixedSize(353, 595);
  auto* layout = new QHBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  screen->setParent(window);
  screen->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  layout->addWidget(screen);
  return window;
}

bool Consent(const QDir& folder, const QString& locale) {
  auto* screen = new InitialScreenForm;
  QWidget* window = Window(screen);
  window->show();
  Settle(300);
  // The rings at counter 540: ring 1 nearly complete, ring 2 under way.
  auto* animation = screen->findChild<InitialAnimationForm*>();
  animation->hide();
  animation->show();
  animation->findChild<QTimer*>()->stop();
  for (int c = 0; c < 540; c += 20) animation->nextAnimationFrame();
  const bool saved = Save(window, folder, "consent_" + locale);
  delete window;
  return saved;
}

bool Buttons(const QDir& folder) {
  auto* sheet = new QWidget;
  sheet->setStyleSheet("background-color: rgb(255, 255, 255);");
  auto* column = new QVBoxLayout(sheet);
  QPushButton* hovered[2] = {};
  for (const char* state : {"normal", "pressed", "hover"}) {
    auto* row = new QHBoxLayout;
    QPushButton* buttons[2] = {new ButtonPalvineForm(sheet), new ButtonPalvineForm2(sheet)};
    for (QPushButton* button : buttons) {
      button->setText(QString::fromLatin1(state));
      button->setMinimumSize(0, 37);
      if (QLatin1String(state) == QLatin1String("pressed")) button->setDown(true);
      row->addWidget(button);
    }
    if (QLatin1String(state) == QLatin1String("hover")) std::copy(buttons, buttons + 2, hovered);
    column->addLayout(row);
  }
  sheet->show();
  Settle(300);
  // Hover needs the pointer itself over the button.
  bool saved = true;
  const char* names[2] = {"buttons_hover_primary", "buttons_hover_secondary"};
  for (int i = 0; i < 2; ++i) {
    QCursor::setPos(hovered[i]->mapToGlobal(hovered[i]->rect().center()));
    Settle(200);
    saved = Save(sheet, folder, names[i]) && saved;
  }
  QCursor::setPos(0, 0);
  delete sheet;
  return saved;
}

// The question after a failed mailing; its Cancel ends the send.
bool SendLogsQuestion(const QDir& folder, const QString& locale) {
  fake_engine::SetNumber("Lib_SendLogs", 1);
  LogSender::mailProgram = QStringLiteral("/bin/false");
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    saved = Save(box, folder, "send_logs_question_" + locale);
    box->reject();
  });
  poll.start(20);
  LogSender sender;
  QEventLoop loop;
  QObject::connect(&sender, &LogSender::finished, &loop, &QEventLoop::quit);
  if (sender.send() && sender.running()) loop.exec();
  return saved;
}

// The step indicator as the processing screen holds it: under way, complete,
// and after the failure codes -49 and -18.
bool Steps(const QDir& folder, const QString& locale) {
  auto* window = new QWidget;
  window->setStyleSheet("background-color: rgb(255, 255, 255);");
  window->setFixedSize(353, 150);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* steps = new StepAreaForm(window);
  steps->setMinimumSize(352, 150);
  layout->addWidget(steps);
  window->show();
  Settle(300);
  bool saved = true;
  for (int v : {0, 200, 360}) {
    steps->setProgress(v);
    saved = Save(window, folder, QString("steps_%1_%2").arg(v).arg(locale)) && saved;
  }
  for (int code : {-49, -18}) {
    steps->setProgress(0);
    steps->setProgress(code);
    steps->setFailedAt(-code);
    saved = Save(window, folder, QString("steps_failed%1_%2").arg(-code).arg(locale)) && saved;
  }
  delete window;
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  Q_INIT_RESOURCE(palvine_ui);
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [locale...]\n", argv[0]);
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  folder.mkpath(".");
  QStringList locales;
  for (int i = 2; i < argc; ++i) locales << QString::fromLocal8Bit(argv[i]);
  if (locales.isEmpty()) locales = QStringList{"en_US", "de_DE", "ar_SA", "ja_JP", "hi_IN", "ru_RU", "ko_KR", "zh_CN"};

  bool ok = Buttons(folder);
  for (const QString& locale : locales) {
    // As the start-up does: the catalogue of the locale, right to left for Arabic.
    QTranslator translator;
    const QString name = "palvine-ui_" + locale;
    const bool loaded = translator.load(":/i18n/" + name);
    if (loaded) QApplication::installTranslator(&translator);
    QApplication::setLayoutDirection(loaded && name.contains("_ar_") ? Qt::RightToLeft : Qt::LeftToRight);
    ok = Consent(folder, locale) && ok;
    ok = Steps(folder, locale) && ok;
    ok = SendLogsQuestion(folder, locale) && ok;
    if (loaded) QApplication::removeTranslator(&translator);
  }
  return ok ? 0 : 1;
}
