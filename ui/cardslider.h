#ifndef CARDSLIDER_H
#define CARDSLIDER_H

#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>

class QAbstractAnimation;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QWidget;

// Slides a card's face to the left to uncover its options panel at the right
// edge, and back. One animation group per card, so a reversal mid-slide stops
// the running slide instead of racing it; the panel is hidden when a closing
// slide ends, and its buttons are disabled from the moment the card closes.
// Also what every sliding card does alike: its keys, focus and spoken name.
class CardSlider : public QObject {
  Q_OBJECT

 public:
  // Where the face and the panel stand, closed and open.
  struct Places {
    QRect faceHome;
    QRect faceShifted;
    QRect panelHidden;
    QRect panelShown;
  };
  // A card of `size` whose panel is `panelWidth` wide: the panel moves in
  // from just past the right edge while the face moves left by the panel's
  // width. Right to left the face stays: its texts keep to the left, where
  // the shifted face would lose them, and the panel covers the badge instead.
  static Places placesFor(QSize size, int panelWidth, Qt::LayoutDirection direction = Qt::LeftToRight);

  static constexpr int kSlideMs = 250;

  // Switches off `card`'s layout (a layout would squeeze the face instead of
  // sliding it, and mirror it under right-to-left) and puts both panes at
  // their closed places, the panel hidden and disabled. The places come from
  // the card's size and direction and the panel's maximum width, and follow
  // the card when it is resized (a list narrowed by its scroll bar).
  CardSlider(QWidget* card, QWidget* face, QWidget* panel);

  // Shows and enables the panel, slides it in (or puts it in place at once)
  // and gives it the keyboard focus. False, doing nothing, when the card is
  // already open or opening.
  bool open(bool slide = true);
  // Disables the panel, slides it out and hides it when the slide ends. False,
  // doing nothing, when the card is already closed or closing.
  bool close();
  // Open or opening.
  bool isOpen() const { return mOpen; }

  // Return, Enter and Space open and close a card.
  static bool isToggleKey(int key);
  // The face takes the focus by Tab and the panel's buttons by Tab or click;
  // nothing at all while an overlay lies above the card.
  void setKeyboardFocus(bool enabled);
  // The face's spoken name: each part followed by a stop; an empty part (an
  // unset time, no description) is left out rather than read as a bare stop.
  static QString spokenName(const QStringList& parts);

  const Places& places() const { return mPlaces; }
  QWidget* face() const { return mFace; }
  QWidget* panel() const { return mPanel; }
  // The card's one animation group (tests step it).
  QAbstractAnimation* animation() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void slideTo(const QRect& face, const QRect& panel);
  void slideEnded();
  // New places for the card's size and direction now; the panes go straight
  // to them.
  void replace();

  QWidget* mCard;
  QWidget* mFace;
  QWidget* mPanel;
  Places mPlaces;
  bool mOpen = false;
  QParallelAnimationGroup* mGroup;
  QPropertyAnimation* mFaceSlide;
  QPropertyAnimation* mPanelSlide;
};

#endif  // CARDSLIDER_H
