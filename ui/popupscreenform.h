#ifndef POPUPSCREENFORM_H
#define POPUPSCREENFORM_H

#include <QWidget>

namespace Ui {
class PopupScreenForm;
}

// The first overlay: a dimming veil over the whole window with the delete
// confirmation panel `confirm` at the bottom, or the busy spinner.
class PopupScreenForm : public QWidget {
  Q_OBJECT

 public:
  explicit PopupScreenForm(QWidget* parent = nullptr);
  ~PopupScreenForm() override;

  void showSpinner(bool on);
  void showConfirmation(bool on);

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  Ui::PopupScreenForm* ui;
};

#endif  // POPUPSCREENFORM_H
