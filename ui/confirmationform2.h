#ifndef CONFIRMATIONFORM2_H
#define CONFIRMATIONFORM2_H

#include <QWidget>

namespace Ui {
class ConfirmationForm2;
}

// The revoke confirmation panel: title, message and the buttons
// pushButtonRevokeOK and pushButtonRevokeCancel, which the main window binds
// by name. The overlay sets the wording for another device or this one.
class ConfirmationForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit ConfirmationForm2(QWidget* parent = nullptr);
  ~ConfirmationForm2() override;

  void setTitle(const QString& text);
  void setMessage(const QString& text);

 private:
  Ui::ConfirmationForm2* ui;
};

#endif  // CONFIRMATIONFORM2_H
