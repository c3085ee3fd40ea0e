/*
 * Maps the widget's rectangle into the viewport and scrolls, with zero margins, only when that
 * rectangle lies partly or wholly outside it.
 */
#include "scrollplace.h"

#include <QRect>
#include <QScrollArea>
#include <QWidget>

void scrollIntoViewIfHidden(QScrollArea* area, QWidget* widget) {
  const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
  if (!area->viewport()->rect().contains(place)) area->ensureWidgetVisible(widget, 0, 0);
}
