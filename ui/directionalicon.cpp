/*
 * When a button reads right to left and has an icon, replaces the icon with a horizontally
 * mirrored copy built at one and two times the icon size.
 */
#include "directionalicon.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

void mirrorIconForRightToLeft(QAbstractButton* button) {
  if (!button->isRightToLeft() || button->icon().isNull()) return;
  const QIcon icon = button->icon();
  QIcon mirrored;
  // Sharp on high-density screens too.
  for (const int scale : {1, 2}) {
    const QImage image = icon.pixmap(button->iconSize() * scale).toImage();
    mirrored.addPixmap(QPixmap::fromImage(image.mirrored(true, false)));
  }
  button->setIcon(mirrored);
}
