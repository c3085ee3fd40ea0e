#ifndef DIRECTIONALICON_H
#define DIRECTIONALICON_H

class QAbstractButton;

// A button whose icon points along the reading direction (Back's arrow):
// right to left, the icon is mirrored so that it points out of the page
// rather than into it. Call once the button's icon and size are set.
void mirrorIconForRightToLeft(QAbstractButton* button);

#endif  // DIRECTIONALICON_H
