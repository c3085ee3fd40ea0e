#ifndef NOPROFILESFORM_H
#define NOPROFILESFORM_H

#include <QWidget>

namespace Ui {
class NoProfilesForm;
}

// The empty view of both list screens: a picture and two lines telling the
// user that no profile is configured and whom to ask for a link.
class NoProfilesForm : public QWidget {
  Q_OBJECT

 public:
  explicit NoProfilesForm(QWidget* parent = nullptr);
  ~NoProfilesForm() override;

 private:
  Ui::NoProfilesForm* ui;
};

#endif  // NOPROFILESFORM_H
