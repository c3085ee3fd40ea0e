#ifndef CONFIRMATIONFORM_H
#define CONFIRMATIONFORM_H

#include <QWidget>

namespace Ui {
class ConfirmationForm;
}

// The delete confirmation panel: title, message and the buttons
// pushButtonDeleteOK and pushButtonDeleteCancel, which the main window binds
// by name.
class ConfirmationForm : public QWidget {
  Q_OBJECT

 public:
  explicit ConfirmationForm(QWidget* parent = nullptr);
  ~ConfirmationForm() override;

 private:
  Ui::ConfirmationForm* ui;
};

#endif  // CONFIRMATIONFORM_H
