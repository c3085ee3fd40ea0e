#ifndef ABOUTSCREENFORM_H
#define ABOUTSCREENFORM_H

#include <QWidget>

namespace Ui {
class AboutScreenForm;
}

// The About screen: logo, version, the licence and privacy links and the
// maker's notice; its pushButtonBack is bound by name by the main window.
class AboutScreenForm : public QWidget {
  Q_OBJECT

 public:
  // Where the two links lead.
  static const char kEulaUrl[];
  static const char kPrivacyUrl[];

  explicit AboutScreenForm(QWidget* parent = nullptr);
  ~AboutScreenForm() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Ui::AboutScreenForm* ui;
};

#endif  // ABOUTSCREENFORM_H
