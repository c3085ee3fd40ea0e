#include "overlaysupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace {

// A text that ends in a stop of its own is followed by a blank; one that
// does not gets ". ", or a screen reader reads it on into the next part.
QString Sentence(const QString& text) {
  static const QString kStops = QStringLiteral(".?!\u2026\u3002\uFF01\uFF1F\u061F\u06D4\u0964");
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || kStops.contains(trimmed.back())) return text + QLatin1Char(' ');
  return text + QStringLiteral(". ");
}

}  // namespace

void composePanelName(QWidget* panel, const QLabel* title, const QLabel* message, const QAbstractButton* ok,
                      const QAbstractButton* cancel) {
  panel->setAccessibleName(Sentence(title->text()) + Sentence(message->text()) + ok->text() +
                           QStringLiteral(" button. ") + cancel->text() + QStringLiteral(" button."));
}

void showOverlayPanel(QWidget* overlay, QWidget* panel, QWidget* spinner, bool on) {
  overlay->setVisible(on);
  overlay->setFocusPolicy(Qt::NoFocus);
  spinner->setVisible(!on);
  panel->setVisible(on);
  panel->setFocusPolicy(Qt::StrongFocus);
  if (on) panel->setFocus(Qt::OtherFocusReason);
}

void showOverlaySpinner(QWidget* overlay, QWidget* panel, QWidget* spinner, bool on) {
  overlay->setVisible(on);
  spinner->setVisible(on);
  panel->setVisible(!on);
  if (!on) return;
  QWidget* focus = overlay->window()->focusWidget();
  if (focus && focus != overlay && !overlay->isAncestorOf(focus)) overlay->setFocus(Qt::OtherFocusReason);
}

bool moveFocusInsideOverlay(QWidget* overlay, bool next) {
  if (!overlay->isVisible()) return false;
  QWidget* start = overlay->window()->focusWidget();
  if (!start || (start != overlay && !overlay->isAncestorOf(start))) start = overlay;
  // The window's focus chain is a ring; walk it once and take the first
  // focusable widget of the overlay.
  for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w != start;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if ((w == overlay || overlay->isAncestorOf(w)) && w->isVisible() && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  // Nothing else to take the focus (the spinner alone, or a panel being
  // hidden): the overlay keeps it.
  if (!start->isVisible()) overlay->setFocus(Qt::OtherFocusReason);
  return true;
}
