#ifndef PLAINTOOLTIP_H
#define PLAINTOOLTIP_H

class QString;
class QWidget;

// Gives `widget` a tooltip that shows `text` literally (a service's text may
// hold markup) and the same text, without the tooltip's HTML, as its
// accessible description: unset, Qt hands the tooltip to screen readers.
void setPlainToolTip(QWidget* widget, const QString& text);

#endif  // PLAINTOOLTIP_H
