#ifndef ICONBUTTON_H
#define ICONBUTTON_H

#include <QPushButton>

class QIcon;

namespace Ui {
class IconButton;
}

// A push button made of a 32-pixel picture column and a text column: the
// option buttons of the profile and credential cards.
class IconButton : public QPushButton {
  Q_OBJECT

 public:
  explicit IconButton(QWidget* parent = nullptr);
  ~IconButton() override;

  void setButtonText(const QString& text);
  QString buttonText() const;
  // The icon's 24 x 24 picture (normal mode, off state) in place of the "O".
  void setButtonIcon(const QIcon& icon);

 private:
  Ui::IconButton* ui;
};

#endif  // ICONBUTTON_H
