/*
 * Wires the first overlay to the shared overlay helpers, so the spinner and the confirmation panel
 * take turns. While the overlay is visible, Tab and Backtab stay inside it; once it is hidden,
 * Qt's own focus chain applies again.
 */
#include "popupscreenform.h"

#include "overlaysupport.h"
#include "ui_popupscreenform.h"

PopupScreenForm::PopupScreenForm(QWidget* parent) : QWidget(parent), ui(new Ui::PopupScreenForm) {
  ui->setupUi(this);
}

PopupScreenForm::~PopupScreenForm() { delete ui; }

void PopupScreenForm::showSpinner(bool on) { showOverlaySpinner(this, ui->confirm, ui->spinner, on); }

void PopupScreenForm::showConfirmation(bool on) { showOverlayPanel(this, ui->confirm, ui->spinner, on); }

bool PopupScreenForm::focusNextPrevChild(bool next) {
  return moveFocusInsideOverlay(this, next) || QWidget::focusNextPrevChild(next);
}
