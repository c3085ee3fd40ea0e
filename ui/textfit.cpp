#include "textfit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>

bool textFits(const QFont& font, const QString& text, QSize room, int flags) {
  const QRect box(QPoint(0, 0), room);
  return box.contains(QFontMetrics(font).boundingRect(box, flags, text));
}

QFont fittingFont(const QFont& font, const QString& text, QSize room, int flags, qreal smallest) {
  QFont fitted = font;
  for (qreal size = font.pointSizeF(); size > smallest; size -= 0.5) {
    fitted.setPointSizeF(size);
    if (textFits(fitted, text, room, flags)) return fitted;
  }
  fitted.setPointSizeF(smallest);
  return fitted;
}

namespace {

// Refits the label's font from its designed size on every resize. The label
// ignores its own size hint, so that a smaller font never feeds back into the
// width the layout gives it.
class WidthFitter : public QObject {
 public:
  WidthFitter(QLabel* label, qreal smallest) : QObject(label), mDesigned(label->font()), mSmallest(smallest) {
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) fit(static_cast<QLabel*>(watched));
    return false;
  }

 private:
  void fit(QLabel* label) const {
    const int flags = int(label->alignment());
    const QSize room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0).size();
    // Height is not what is short here: only the width decides.
    const QSize wide(room.width(), QWIDGETSIZE_MAX);
    const QFont font = textFits(mDesigned, label->text(), wide, flags)
                           ? mDesigned
                           : fittingFont(mDesigned, label->text(), wide, flags, mSmallest);
    if (font != label->font()) label->setFont(font);
  }

  QFont mDesigned;
  qreal mSmallest;
};

}  // namespace

void shrinkToWidth(QLabel* label, qreal smallest) { new WidthFitter(label, smallest); }
