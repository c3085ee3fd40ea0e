// Pictures from the resource bundle, read by the format their name gives.
#ifndef RESOURCEPIXMAP_H
#define RESOURCEPIXMAP_H

#include <QPixmap>
#include <QString>

// Qt asks every image format plugin whether it reads a format before it uses
// its own PNG reader, which loads all of them and their libraries (tens of
// milliseconds at start-up); naming the format and switching detection off
// goes to the built-in reader at once. Each picture is read once and then
// taken from Qt's pixmap cache.
QPixmap resourcePixmap(const QString& path);

#endif  // RESOURCEPIXMAP_H
