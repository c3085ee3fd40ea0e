#include "aboutscreenform.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "applicationversion.h"
#include "directionalicon.h"
#include "resourcepixmap.h"
#include "ui_aboutscreenform.h"

const char AboutScreenForm::kEulaUrl[] = "https://www.morvantine.example/palvine/eula";
const char AboutScreenForm::kPrivacyUrl[] = "https://www.morvantine.example/palvine/privacy";

namespace {

void setUpLink(QLabel* label, const char* url, const QString& text) {
  label->setTextFormat(Qt::RichText);
  label->setText(QStringLiteral("<a href=\"%1\" style=\"color:#ff8300;\">%2</a>")
                     .arg(QString::fromLatin1(url), text.toHtmlEscaped()));
  label->setAccessibleName(text);
  label->setOpenExternalLinks(true);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

AboutScreenForm::AboutScreenForm(QWidget* parent) : QWidget(parent), ui(new Ui::AboutScreenForm) {
  ui->setupUi(this);
  ui->labelSelvoLogo->setPixmap(resourcePixmap(QStringLiteral(":/images/res/oem_logo.png")));
  setUpLink(ui->labelEULA, kEulaUrl, tr("EULA"));
  setUpLink(ui->labelPrivacy, kPrivacyUrl, tr("Privacy Policy"));
  ui->labelNotice->setText(tr("All rights reserved.\nCopyright © 2025 Morvantine"));
  ui->labelVersion->setText(tr("Version %1").arg(QLatin1String(kApplicationVersion)));
  ui->labelPrivacy->installEventFilter(this);
  ui->labelEULA->installEventFilter(this);
  mirrorIconForRightToLeft(ui->pushButtonBack);
}

AboutScreenForm::~AboutScreenForm() { delete ui; }

// A link label reached by Tab or Backtab focuses its link, so that Return
// opens it. Other focus reasons (the window activated again, a click) leave
// the link focus as it is: a synthetic Tab on an already focused link would
// move the focus on to the next widget.
bool AboutScreenForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui->labelEULA && watched != ui->labelPrivacy) return false;
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(watched, &tab);
    }
  } else if (event->type() == QEvent::KeyPress) {
    // Searching backwards from a link at the start of its text, the label
    // finds that same link again, and Backtab would never leave it.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool backwards = key->key() == Qt::Key_Backtab ||
                           (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (backwards && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      focusPreviousChild();
      return true;
    }
  }
  return false;
}
