#include "iconbutton.h"

#include <QIcon>

#include "ui_iconbutton.h"

IconButton::IconButton(QWidget* parent) : QPushButton(parent), ui(new Ui::IconButton) {
  // setupUi names the button after the form; a name given by a parent form's
  // builder (set after this constructor) wins.
  ui->setupUi(this);
  // Presses on the labels belong to the button; none falls through to the card
  // behind it, not even on a disabled button.
  ui->labelImage->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui->labelText->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoMousePropagation);
}

IconButton::~IconButton() { delete ui; }

void IconButton::setButtonText(const QString& text) { ui->labelText->setText(text); }

QString IconButton::buttonText() const { return ui->labelText->text(); }

void IconButton::setButtonIcon(const QIcon& icon) {
  ui->labelImage->setPixmap(icon.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off));
}
