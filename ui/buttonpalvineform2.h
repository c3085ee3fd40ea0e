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

  // Narrows the padding above and below the text, never widening it, so
  // that a line of text in the button's font fits a button `height` pixels
  // tall: the style would cut what the padding leaves no room for.
  void fitPaddingToHeight(int height);

 private:
  Ui::ButtonPalvineForm2* ui;
};

#endif  // BUTTONPALVINEFORM2_H
