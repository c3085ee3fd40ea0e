#include "iconbutton.h"

#include <QIcon>
#include <QResizeEvent>

#include "focusmark.h"
#include "textfit.h"

#include "ui_iconbutton.h"

IconButton::IconButton(QWidget* parent) : QPushButton(parent), ui(new Ui::IconButton) {
  // setupUi names the button after the form; a name given by a parent form's
  // builder (set after this constructor) wins.
  ui->setupUi(this);
  // Presses on the labels belong to the button; none falls through to the card
  // behind it, not even on a disabled button.
  ui->labelImage->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui->labelText->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoMousePropagation);
  mTextFont = ui->labelText->font();
  mTextAlignment = ui->labelText->alignment();
  mTextWidth = ui->labelText->width();
  // The labels paint the panel's colour over the button's own focus frame.
  FocusMark::attach(this, Qt::white);
}

IconButton::~IconButton() { delete ui; }

void IconButton::setButtonText(const QString& text) {
  mText = text;
  fitText();
}

QString IconButton::buttonText() const { return mText; }

void IconButton::setButtonIcon(const QIcon& icon) {
  ui->labelImage->setPixmap(icon.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off));
}

void IconButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  fitText();
}

void IconButton::fitText() {
  QLabel* label = ui->labelText;
  // The column ends where the button does: a panel may give the button less
  // than the column's designed width.
  const QSize room(qMax(0, qMin(mTextWidth, width() - label->x())), label->height());
  label->resize(room);
  if (textFits(mTextFont, mText, room, int(mTextAlignment))) {
    label->setWordWrap(false);
    label->setAlignment(mTextAlignment);
    label->setFont(mTextFont);
    label->setText(mText);
    return;
  }
  // Two lines, aligned to the start: justified, a short last word would
  // spread the first line's words apart.
  const Qt::Alignment wrapped = Qt::AlignLeading | Qt::AlignVCenter;
  const QString text = withSyllableBreaks(mText);
  label->setWordWrap(true);
  label->setAlignment(wrapped);
  label->setFont(fittingFont(mTextFont, text, room, int(wrapped) | Qt::TextWordWrap, kSmallestTextPoints));
  label->setText(text);
}

QString IconButton::withSyllableBreaks(const QString& text) {
  // Hangul may break between any two syllables, where Qt offers only the
  // breaks between words: a zero-width space marks the others.
  const auto syllable = [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; };
  QString marked;
  for (int i = 0; i < text.size(); ++i) {
    if (i > 0 && syllable(text.at(i - 1)) && syllable(text.at(i))) marked += QChar(0x200B);
    marked += text.at(i);
  }
  return marked;
}
