#ifndef SCROLLPLACE_H
#define SCROLLPLACE_H

class QScrollArea;
class QWidget;

// Scrolls `area` to show `widget`, one of its content's descendants, only when
// it does not already show whole: the person's place in the list stays put
// when the focus comes back to a control in sight.
void scrollIntoViewIfHidden(QScrollArea* area, QWidget* widget);

#endif  // SCROLLPLACE_H
