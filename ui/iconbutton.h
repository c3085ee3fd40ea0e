#ifndef ICONBUTTON_H
#define ICONBUTTON_H

#include <QFont>
#include <QPushButton>

class QIcon;

namespace Ui {
class IconButton;
}

// A push button made of a 32-pixel picture column and a text column: the
// option buttons of the profile and credential cards. A text too long for its
// column wraps onto a second line and, if it must, takes a smaller font.
class IconButton : public QPushButton {
  Q_OBJECT

 public:
  // The text shrinks no further than this.
  static constexpr qreal kSmallestTextPoints = 6;

  explicit IconButton(QWidget* parent = nullptr);
  ~IconButton() override;

  void setButtonText(const QString& text);
  QString buttonText() const;
  // The icon's 24 x 24 picture (normal mode, off state) in place of the "O".
  void setButtonIcon(const QIcon& icon);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitText();
  static QString withSyllableBreaks(const QString& text);

  Ui::IconButton* ui;
  QString mText;
  QFont mTextFont;
  Qt::Alignment mTextAlignment;
  int mTextWidth;
};

#endif  // ICONBUTTON_H
