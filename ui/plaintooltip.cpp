/*
 * The tooltip gets the text escaped into HTML, while the description keeps it raw.
 */
#include "plaintooltip.h"

#include <QString>
#include <QTextDocument>
#include <QWidget>

void setPlainToolTip(QWidget* widget, const QString& text) {
  widget->setToolTip(Qt::convertFromPlainText(text));
  widget->setAccessibleDescription(text);
}
