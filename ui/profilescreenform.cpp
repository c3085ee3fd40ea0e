#include "profilescreenform.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "cardslider.h"
#include "enginetext.h"
#include "findmainwindow.h"
#include "palvine.h"
#include "profileitemform.h"
#include "scrollplace.h"
#include "textfit.h"
#include "ui_profilescreenform.h"

ProfileScreenForm::ProfileScreenForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProfileScreenForm) {
  ui->setupUi(this);
  ui->pushButtonAbout->setAccessibleName(tr("About"));
  // A translation longer than the designed width widens the button rather
  // than lose its ends; the title gives up the room, in a smaller font if it
  // must.
  QPushButton* sendLogs = ui->pushButtonsendLogs;
  sendLogs->setMaximumWidth(qMax(sendLogs->maximumWidth(), sendLogs->sizeHint().width()));
  shrinkToWidth(ui->labelNetworkProfiles, kSmallestTitlePoints);
  auto* content = new QWidget;
  mCardLayout = new QVBoxLayout(content);
  mCardLayout->setAlignment(Qt::AlignTop);
  mCardMargins = mCardLayout->contentsMargins();
  ui->scrollArea->setWidget(content);  // deletes the form's placeholder
  loadProfiles();
}

ProfileScreenForm::~ProfileScreenForm() { delete ui; }

void ProfileScreenForm::setBusyCheck(std::function<bool()> busy) { mBusy = std::move(busy); }

void ProfileScreenForm::startRefreshTimer() {
  if (mReloadTimer != 0) killTimer(mReloadTimer);
  mReloadTimer = startTimer(kReloadMs, Qt::CoarseTimer);
}

void ProfileScreenForm::reloadNow() {
  if (mReloadTimer != 0) killTimer(mReloadTimer);
  mReloadTimer = 0;
  loadProfiles();
}

void ProfileScreenForm::timerEvent(QTimerEvent* event) {
  if (event->timerId() != mReloadTimer || mReloadTimer == 0) {
    QWidget::timerEvent(event);
    return;
  }
  killTimer(mReloadTimer);
  mReloadTimer = 0;
  if (mBusy && mBusy()) {
    startRefreshTimer();
    return;
  }
  loadProfiles();
}

void ProfileScreenForm::setVisible(bool visible) {
  QWidget::setVisible(visible);
  if (visible) startRefreshTimer();
}

void ProfileScreenForm::loadProfiles() {
  char* text = nullptr;
  const int64_t length = Lib_ProfileList(&text);
  const bool answered = length > 0 && text != nullptr;
  const QByteArray json = TakeEngineText(text);
  if (answered) {
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // A count that is missing or not a number counts as 0; 0.5 truncates to 0.
    if (root.value(QLatin1String("count")).toDouble() >= 1) {
      // The person's place in a card survives the card's replacement.
      const CardPlace focused = placeOf(QApplication::focusWidget());
      clearProfileItems();
      // Room added for an earlier reveal goes with the cards it was for.
      mCardLayout->setContentsMargins(mCardMargins);
      QMainWindow* window = findMainWindow();
      ProfileItemForm* newest = nullptr;
      for (const QJsonValue& entry : root.value(QLatin1String("profiles")).toArray()) {
        auto* card = new ProfileItemForm(mCardLayout->parentWidget());
        card->setProfile(entry.toObject());
        if (newest == nullptr || card->identity().updated >= newest->identity().updated) newest = card;
        if (!mKeyboardFocus) card->disableFocus();
        mCards.append(card);
        mCardLayout->addWidget(card);
        connect(card, &ProfileItemForm::on_ProfileSelected, this, &ProfileScreenForm::on_ProfileSelected);
        if (window) {
          connect(card, SIGNAL(pushButtonDeleteClicked()), window, SLOT(pushButtonDeleteClicked()));
          connect(card, SIGNAL(pushButtonRefreshClicked()), window, SLOT(pushButtonRefreshClicked()));
          connect(card, SIGNAL(pushButtonMoreClicked()), window, SLOT(pushButtonMoreClicked()));
        }
      }
      ui->scrollArea->show();
      ui->widgetNoProfiles->hide();
      if (mRevealNewest && newest && isVisible()) {
        mRevealNewest = false;
        reveal(newest);
      }
      if (!focused.name.isEmpty()) {
        layOutCards();
        focusCard(focused.profile, focused.name);
      }
    } else {
      // Not a profile list ("Error displaying profiles" included) or no
      // profile: the empty view; the old cards stay, hidden, until a list
      // with profiles replaces them.
      ui->scrollArea->hide();
      ui->widgetNoProfiles->show();
    }
  }
}

void ProfileScreenForm::revealNewestCard(int clearFromY) {
  mRevealNewest = true;
  mRevealClearFromY = clearFromY;
}

void ProfileScreenForm::layOutCards() {
  // The layout would show the cards later: a card not yet placed has no place
  // to scroll to.
  for (ProfileItemForm* card : qAsConst(mCards)) card->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void ProfileScreenForm::reveal(ProfileItemForm* card) {
  layOutCards();
  QScrollArea* area = ui->scrollArea;
  QScrollBar* bar = area->verticalScrollBar();
  // The view's height above the toast; the card's top within the list.
  const int viewHeight = area->viewport()->height();
  const int aboveToast = mRevealClearFromY - area->viewport()->mapTo(this, QPoint()).y();
  const int clearHeight = aboveToast > 0 && aboveToast < viewHeight ? aboveToast : viewHeight;
  // As the first card stands at the list's top.
  const int top = qMax(0, card->y() - mCardMargins.top());
  // The scroll value that brings the card's lower edge just above the toast.
  const int lowest = card->y() + card->height() - clearHeight;
  if (qMin(top, bar->maximum()) < lowest) {
    // A list too short to scroll the card that far: room at its end.
    QMargins margins = mCardMargins;
    margins.setBottom(margins.bottom() + lowest - bar->maximum());
    mCardLayout->setContentsMargins(margins);
    mCardLayout->activate();
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &layoutRequest);
  }
  bar->setValue(qMin(top, bar->maximum()));
}

bool ProfileScreenForm::focusCard(const ProfileIdentity& profile, const QString& name) {
  for (ProfileItemForm* card : qAsConst(mCards)) {
    if (profile.index >= 0 && card->identity().sameProfileAs(profile)) return focusOn(card, name);
  }
  return false;
}

bool ProfileScreenForm::focusEnrolledAgain(const ProfileIdentity& profile, const QString& name) {
  for (ProfileItemForm* card : qAsConst(mCards)) {
    if (profile.index >= 0 && card->profileIndex() == profile.index && card->identity().sameNetworkAs(profile)) {
      return focusOn(card, name);
    }
  }
  return false;
}

bool ProfileScreenForm::focusOn(ProfileItemForm* card, const QString& name) {
  auto* target = card->findChild<QWidget*>(name);
  if (!target) return false;
  if (card->slider()->panel()->isAncestorOf(target) && !card->isOpen()) card->openAtOnce();
  target->setFocus(Qt::OtherFocusReason);
  scrollIntoViewIfHidden(ui->scrollArea, target);
  return true;
}

CardPlace ProfileScreenForm::placeOf(const QWidget* control) const {
  for (ProfileItemForm* card : qAsConst(mCards)) {
    if (control && card->isAncestorOf(control)) return {card->identity(), control->objectName()};
  }
  return {};
}

void ProfileScreenForm::clearProfileItems() {
  // A focus inside would hop from card to card as they are hidden, each
  // scrolling itself into view: the list would end at its bottom.
  QWidget* focus = QApplication::focusWidget();
  if (focus && mCardLayout->parentWidget()->isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
  // deleteLater: a load runs from the reload timer and only while the window
  // is idle, never inside a card's own signal emission or a nested loop.
  while (!mCards.isEmpty()) {
    ProfileItemForm* card = mCards.takeFirst();
    mCardLayout->removeWidget(card);
    disconnect(card, nullptr, this, nullptr);
    if (QMainWindow* window = findMainWindow()) disconnect(card, nullptr, window, nullptr);
    card->hide();
    card->deleteLater();
  }
}

void ProfileScreenForm::on_ProfileSelected(int i) {
  mSelectedIndex = i;
  for (ProfileItemForm* card : qAsConst(mCards)) {
    if (card->profileIndex() == i) {
      mSelectedSsid = card->ssidText();
      mSelectedProfile = card->identity();
    } else {
      card->toggleOptions(false);
    }
  }
}

void ProfileScreenForm::enableKeyboardFocus() {
  mKeyboardFocus = true;
  setFocusPolicy(Qt::StrongFocus);
  ui->pushButtonAbout->setFocusPolicy(Qt::StrongFocus);
  ui->pushButtonsendLogs->setFocusPolicy(Qt::StrongFocus);
  for (ProfileItemForm* card : qAsConst(mCards)) card->enableFocus();
}

void ProfileScreenForm::disableKeyboardFocus() {
  mKeyboardFocus = false;
  setFocusPolicy(Qt::NoFocus);
  ui->pushButtonAbout->setFocusPolicy(Qt::NoFocus);
  ui->pushButtonsendLogs->setFocusPolicy(Qt::NoFocus);
  for (ProfileItemForm* card : qAsConst(mCards)) card->disableFocus();
  // A focus already inside would keep taking keys (Space on a card's Delete).
  QWidget* focus = focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) focus->clearFocus();
}

void ProfileScreenForm::on_pushButtonsendLogs_clicked() {}
