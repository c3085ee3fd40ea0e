#ifndef BUTTONPALVINEFORM2_H
#define BUTTONPALVINEFORM2_H

#include <QPushButton>

namespace Ui {
class ButtonPalvineForm2;
}

// The secondary push button: orange text without a background.
class ButtonPalvineForm2 : public QPushButton {
  Q_OBJECT

 public:
  explicit ButtonPalvineForm2(QWidget* parent = nullptr);
  ~ButtonPalvineForm2() override;

 private:
  Ui::ButtonPalvineForm2* ui;
};

#endif  // BUTTONPALVINEFORM2_H
