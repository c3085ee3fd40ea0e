#include "textfit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QStyle>

bool textFits(const QFont& font, const QString& text, QSize room, int flags) {
  const QRect box(QPoint(0, 0), room);
  return box.contains(QFontMetrics(font).boundingRect(box, flags, text));
}

namespace {

// `font` at the largest point size, from its own down to `smallest`, that
// `fits`; at `smallest` when none does.
template <typename Fits>
QFont Shrunk(const QFont& font, qreal smallest, Fits fits) {
  QFont fitted = font;
  for (qreal size = font.pointSizeF(); size > smallest; size -= 0.5) {
    fitted.setPointSizeF(size);
    if (fits(fitted)) return fitted;
  }
  fitted.setPointSizeF(smallest);
  return fitted;
}

// Whether one line of `text` fits across `room` and its glyphs' ink up and
// down: a label squeezed below its line's height still shows whole glyphs.
bool LineFits(const QFont& font, const QString& text, QSize room, int flags) {
  const QFontMetrics metrics(font);
  const QRect box(QPoint(0, 0), room);
  const QRect line = QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(flags),
                                         QSize(metrics.horizontalAdvance(text), metrics.height()), box);
  const QRect ink = metrics.tightBoundingRect(text);
  const int inkTop = line.top() + metrics.ascent() + ink.top();
  return line.width() <= room.width() && inkTop >= 0 && inkTop + ink.height() <= room.height();
}

}  // namespace

QFont fittingFont(const QFont& font, const QString& text, QSize room, int flags, qreal smallest) {
  return Shrunk(font, smallest, [&](const QFont& f) { return textFits(f, text, room, flags); });
}

namespace {

// Refits the label's font from its designed size on every resize. A label
// that ignores its own size hint never feeds a smaller font back into the
// width the layout gives it.
class WidthFitter : public QObject {
 public:
  WidthFitter(QLabel* label, qreal smallest, bool ignoreSizeHint)
      : QObject(label), mDesigned(label->font()), mSmallest(smallest) {
    if (ignoreSizeHint) {
      QSizePolicy policy = label->sizePolicy();
      policy.setHorizontalPolicy(QSizePolicy::Ignored);
      label->setSizePolicy(policy);
    }
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A new text changes no size, so it is fitted before it is drawn.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Paint) fit(static_cast<QLabel*>(watched));
    return false;
  }

 private:
  void fit(QLabel* label) const {
    const int flags = int(label->alignment());
    const int margin = label->margin();
    const QSize room = label->contentsRect().adjusted(margin, margin, -margin, -margin).size();
    const QString text = label->text();
    const auto fits = [&](const QFont& f) { return LineFits(f, text, room, flags); };
    const QFont font = fits(mDesigned) ? mDesigned : Shrunk(mDesigned, mSmallest, fits);
    if (font != label->font()) label->setFont(font);
  }

  QFont mDesigned;
  qreal mSmallest;
};

}  // namespace

void shrinkToWidth(QLabel* label, qreal smallest, bool ignoreSizeHint) {
  new WidthFitter(label, smallest, ignoreSizeHint);
}
