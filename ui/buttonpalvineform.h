#ifndef BUTTONPALVINEFORM_H
#define BUTTONPALVINEFORM_H

#include <QPushButton>

namespace Ui {
class ButtonPalvineForm;
}

// The primary push button: filled orange with white text.
class ButtonPalvineForm : public QPushButton {
  Q_OBJECT

 public:
  explicit ButtonPalvineForm(QWidget* parent = nullptr);
  ~ButtonPalvineForm() override;

 private:
  Ui::ButtonPalvineForm* ui;
};

#endif  // BUTTONPALVINEFORM_H
