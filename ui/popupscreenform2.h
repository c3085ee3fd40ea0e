#ifndef POPUPSCREENFORM2_H
#define POPUPSCREENFORM2_H

#include <QWidget>

namespace Ui {
class PopupScreenForm2;
}

// The second overlay: a dimming veil over the whole window with the revoke
// confirmation panel `confirm2` at the bottom, worded for another device or
// for this one.
class PopupScreenForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit PopupScreenForm2(QWidget* parent = nullptr);
  ~PopupScreenForm2() override;

  void showSpinner(bool on);
  void showRevokeDevice(bool on);
  void showRevokeCurrentDevice(bool on);

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  void showRevoke(const QString& title, const QString& message, bool on);

  Ui::PopupScreenForm2* ui;
};

#endif  // POPUPSCREENFORM2_H
