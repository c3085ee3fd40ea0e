#ifndef TEXTFIT_H
#define TEXTFIT_H

// Fitting a translated text into the room a screen gives it: by shrinking
// its font, in half points, no further than a smallest size.
#include <QFont>
#include <QSize>

class QLabel;
class QString;

// Whether `text`, laid out with the alignment and wrapping `flags`, fits in
// `room` in `font`.
bool textFits(const QFont& font, const QString& text, QSize room, int flags);

// `font` at the largest point size, from its own down to `smallest`, at
// which `text` fits in `room`; at `smallest` when none does.
QFont fittingFont(const QFont& font, const QString& text, QSize room, int flags, qreal smallest);

// Keeps `label`'s one line of text whole whatever size its layout gives it:
// the label takes the width that its neighbours leave, and its font shrinks
// from the size it has now when the text needs more. Unless told to ignore
// its size hint, the label still asks its layout for its text's width, so
// that where the text fits nothing moves.
void shrinkToWidth(QLabel* label, qreal smallest, bool ignoreSizeHint = true);

#endif  // TEXTFIT_H
