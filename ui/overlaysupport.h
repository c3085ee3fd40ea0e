#ifndef OVERLAYSUPPORT_H
#define OVERLAYSUPPORT_H

// What the two overlays and their confirmation panels share: the panel's
// spoken name, showing a panel or the spinner, and keeping the keyboard inside
// a visible overlay.
class QAbstractButton;
class QLabel;
class QWidget;

// The panel's accessible name from its texts as they now stand: title,
// message, then both buttons.
void composePanelName(QWidget* panel, const QLabel* title, const QLabel* message, const QAbstractButton* ok,
                      const QAbstractButton* cancel);

// Shows or hides `overlay` with its confirmation panel (spinner hidden); the
// panel takes the focus.
void showOverlayPanel(QWidget* overlay, QWidget* panel, QWidget* spinner, bool on);

// Shows or hides `overlay` with its spinner (panel hidden). A keyboard focus
// left beneath moves onto the overlay, so that keys reach nothing beneath.
void showOverlaySpinner(QWidget* overlay, QWidget* panel, QWidget* spinner, bool on);

// Tab and Backtab inside a visible overlay: the focus moves to the next or
// previous focusable widget of the overlay and never leaves it. Returns false
// when the overlay is hidden (the window's own focus chain applies).
bool moveFocusInsideOverlay(QWidget* overlay, bool next);

#endif  // OVERLAYSUPPORT_H
