// The credential list (screen 3): the network credentials issued to the user
// for one stored profile. The main window binds pushButtonBack2 by name; the
// screen's own Send Logs and About buttons call the window's slots.
#ifndef SELFSERVICEFORM_H
#define SELFSERVICEFORM_H

#include <QString>
#include <QWidget>

namespace Ui {
class SelfServiceForm;
}

class SelfServiceForm : public QWidget {
  Q_OBJECT

 public:
  explicit SelfServiceForm(QWidget* parent = nullptr);
  ~SelfServiceForm() override;

  void setProfileIndex(int index);
  int profileIndex() const;
  void setSsidText(const QString& ssid);
  QString selectedDeviceIdentifier() const;
  // Position of the selected credential's card; -1 when none.
  int indexOfSelectedCertificate();
  bool isSelectedCurrentDevice() const;
  // A reload 250 ms later.
  void startRefreshTimer();
  void clearCertificateItems();
  void enableKeyboardFocus();
  void disableKeyboardFocus();

 private slots:
  void on_ProfileSelected(QString deviceIdentifier);
  void setVisible(bool visible) override;
  void on_pushButtonsendLogs_clicked();
  void on_pushButtonAbout_clicked();

 private:
  void setKeyboardFocus(Qt::FocusPolicy policy);

  QString mSelectedDeviceIdentifier;
  Ui::SelfServiceForm* ui;
  int mProfileIndex;
};

#endif  // SELFSERVICEFORM_H
