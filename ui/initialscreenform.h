#ifndef INITIALSCREENFORM_H
#define INITIALSCREENFORM_H

#include <QWidget>

namespace Ui {
class InitialScreenForm;
}

// The consent screen: emblem animation, header, the sentence naming the
// product, and the buttons pushButtonAdd and pushButtonDontAdd, which the main
// window binds by name.
class InitialScreenForm : public QWidget {
  Q_OBJECT

 public:
  explicit InitialScreenForm(QWidget* parent = nullptr);
  ~InitialScreenForm() override;

 private:
  Ui::InitialScreenForm* ui;
};

#endif  // INITIALSCREENFORM_H
