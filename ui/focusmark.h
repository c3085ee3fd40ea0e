#ifndef FOCUSMARK_H
#define FOCUSMARK_H

#include <QColor>
#include <QWidget>

// A frame drawn over a widget while it holds the keyboard's focus, for
// widgets whose own focus frame lies hidden under children that paint their
// own background (the cards' faces, their option buttons). Like the style's
// own frame it shows only once the focus has moved by keyboard.
class FocusMark : public QWidget {
  Q_OBJECT

 public:
  // Marks `target` with a frame of `colour`; the mark is the target's child.
  static FocusMark* attach(QWidget* target, const QColor& colour);

  static constexpr int kWidth = 2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  FocusMark(QWidget* target, const QColor& colour);
  void follow();

  QWidget* mTarget;
  QColor mColour;
};

#endif  // FOCUSMARK_H
