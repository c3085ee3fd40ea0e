#include "selfserviceitemform.h"

#include <QIcon>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QTextLayout>

#include <climits>

#include "cardslider.h"
#include "findmainwindow.h"
#include "plaintooltip.h"
#include "resourcepixmap.h"
#include "ui_selfserviceitemform.h"

namespace {

// The service's way of saying "not revoked".
const QString kNotRevoked = QStringLiteral("0001-01-01T00:00:00Z");
const QString kUnknown = QStringLiteral("Unknown");

// The Revoke button's icon, drawn from its SVG once: parsing it for every
// card slowed long lists down.
QIcon OptionIcon(const QString& path) {
  const QString key = QStringLiteral("palvine-option-icon:") + path;
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = QIcon(path).pixmap(QSize(24, 24));
    QPixmapCache::insert(key, pixmap);
  }
  return QIcon(pixmap);
}

// Between the device name and an open options panel.
constexpr int kNameGap = 10;

QString KnownTime(const QString& text) {
  const QDateTime time = SelfServiceItemForm::parseTime(text);
  return time.isValid() ? SelfServiceItemForm::timeText(time) : kUnknown;
}

}  // namespace

SelfServiceItemForm::SelfServiceItemForm(QWidget* parent) : QWidget(parent), ui(new Ui::SelfServiceItemForm) {
  ui->setupUi(this);
  ui->labelValid->setPixmap(resourcePixmap(QStringLiteral(":/images/res/Valid.png")));
  ui->labelRevoked->setPixmap(resourcePixmap(QStringLiteral(":/images/res/selfservice_revoked.png")));
  ui->labelExpired->setPixmap(resourcePixmap(QStringLiteral(":/images/res/warning.png")));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("background-color: rgb(242, 242, 242);"));
  ui->labelRevoked->hide();
  ui->labelCurrentValid->hide();
  ui->labelExpired->hide();
  ui->pushButtonRevoke->setButtonIcon(OptionIcon(QStringLiteral(":/svg/res/raster/Revoke-icon.svg")));
  ui->pushButtonRevoke->setButtonText(QStringLiteral("Revoke"));
  mSlider = new CardSlider(this, ui->widgetCard, ui->widgetOptions);
  // The name is fitted into its lines here, and it and the expiry line are
  // kept where they stand on the card while the face slides: the person sees
  // which device Revoke names, and until when its credential runs.
  ui->labelDeviceName->setWordWrap(false);
  mNameHome = ui->labelDeviceName->geometry();
  mBarBorder = ui->horizontalWidget->x();
  // The designed width is what the line takes at the least while there is
  // room; an open panel may leave less.
  mExpiryWidth = ui->labelExpiry->minimumWidth();
  ui->labelExpiry->setMinimumWidth(0);
  ui->widgetCard->installEventFilter(this);
  ui->widgetOptions->installEventFilter(this);
}

SelfServiceItemForm::~SelfServiceItemForm() { delete ui; }

QDateTime SelfServiceItemForm::parseTime(const QString& text) {
  QDateTime time = QDateTime::fromString(text, Qt::ISODate);
  // A time without an offset is the service's UTC, not this machine's clock.
  if (time.isValid() && time.timeSpec() == Qt::LocalTime) time.setTimeSpec(Qt::UTC);
  return time;
}

QString SelfServiceItemForm::timeText(const QDateTime& time, const QLocale& locale) {
  return locale.toString(time.toLocalTime(), QStringLiteral("MMM d,yyyy HH:mm:ss"));
}

SelfServiceItemForm::Look SelfServiceItemForm::lookOf(const QJsonObject& certificate, bool isCurrentDevice,
                                                      const QDateTime& now) {
  Look look;
  const QString validTo = certificate.value(QLatin1String("valid_to")).toString();
  QString revokedAt = certificate.value(QLatin1String("revoked_at")).toString();
  if (revokedAt == kNotRevoked) revokedAt.clear();
  look.revoked = !revokedAt.isEmpty();

  const QDateTime expiry = parseTime(validTo);
  // Without an expiry a credential is neither valid nor expired; an expiry
  // that does not parse counts as past.
  const bool hasExpiry = !validTo.isEmpty();
  look.expired = hasExpiry && (!expiry.isValid() || expiry < now);
  look.tooltip = expiry.isValid() ? timeText(expiry) : kUnknown;

  if (look.revoked) {
    look.line = QStringLiteral("Revoked at ") + KnownTime(revokedAt);
    look.revokedIcon = true;
    return look;
  }
  look.line = (look.expired ? QStringLiteral("Expired on ") : QStringLiteral("Expires on ")) + look.tooltip;
  if (hasExpiry) {
    look.expiredIcon = look.expired;
    look.valid = !isCurrentDevice && !look.expired;
    look.currentValid = isCurrentDevice && !look.expired;
    look.currentExpired = isCurrentDevice && look.expired;
  }
  return look;
}

void SelfServiceItemForm::setCertificate(const QJsonObject& certificate, bool isCurrentDevice, const QDateTime& now) {
  mDeviceIdentifier = certificate.value(QLatin1String("device_identifier")).toString();
  const QString description = certificate.value(QLatin1String("device_description")).toString();
  const Look look = lookOf(certificate, isCurrentDevice, now);

  mDescription = description;
  ui->labelDeviceName->setText(fittedLines(oneLine(description), ui->labelDeviceName->font(),
                                           ui->labelDeviceName->size()));
  setPlainToolTip(ui->labelDeviceName, description);
  ui->labelValid->setVisible(look.valid);
  ui->labelRevoked->setVisible(look.revokedIcon);
  ui->labelCurrentValid->setVisible(look.currentValid);
  ui->labelExpired->setVisible(look.expiredIcon);
  ui->labelCurrentExpired->setVisible(look.currentExpired);
  mExpiryLine = look.line;
  fitExpiryLine();
  setPlainToolTip(ui->labelExpiry, look.tooltip);
  if (look.revoked) {
    ui->pushButtonRevoke->setEnabled(false);
    ui->pushButtonRevoke->setStyleSheet(QStringLiteral("color: #404040;"));
    ui->pushButtonRevoke->setButtonIcon(OptionIcon(QStringLiteral(":/svg/res/raster/Revoke-icon-grey.svg")));
  }
  updateAccessibleName();
}

void SelfServiceItemForm::fitExpiryLine() {
  // A long month name widens the line towards the bar's end rather than
  // losing the time's last digits; past the end (an open panel narrows the
  // bar) it ends in "…".
  QLabel* expiry = ui->labelExpiry;
  const int room = qMax(0, expiry->parentWidget()->width() - expiry->x());
  const QFontMetrics metrics(expiry->font());
  const int frame = 2 * (expiry->frameWidth() + expiry->margin());
  const QString shown = metrics.elidedText(mExpiryLine, Qt::ElideRight, qMax(0, room - frame));
  if (expiry->text() != shown) expiry->setText(shown);
  const int wanted = metrics.horizontalAdvance(shown) + frame;
  expiry->resize(qMin(qMax(mExpiryWidth, wanted), room), expiry->height());
}

QString SelfServiceItemForm::oneLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f') ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x85)) {
      c = QLatin1Char(' ');
    }
  }
  return line;
}

QString SelfServiceItemForm::fittedLines(const QString& text, const QFont& font, QSize room) {
  const QFontMetrics metrics(font);
  const int most = qMax(1, room.height() / qMax(1, metrics.lineSpacing()));
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room.width());
    if (lines.size() == most - 1) {
      // The last line that fits takes the rest, cut with an ellipsis.
      lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, room.width());
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

bool SelfServiceItemForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) {
    if (watched == ui->widgetCard || watched == ui->widgetOptions) placeFaceTexts();
  }
  return QWidget::eventFilter(watched, event);
}

void SelfServiceItemForm::placeFaceTexts() {
  // Where they stand on the card whatever the face's offset, and ending
  // before the panel that slides over the card's end.
  QWidget* face = ui->widgetCard;
  QWidget* panel = ui->widgetOptions;
  const int panelLeft = panel->isVisible() ? panel->x() - face->x() : INT_MAX;

  QWidget* bar = ui->horizontalWidget;
  QRect barPlace(mBarBorder - face->x(), bar->y(), qMax(0, face->width() - 2 * mBarBorder), bar->height());
  barPlace.setRight(qMin(barPlace.right(), panelLeft - 1));
  if (barPlace != bar->geometry()) {
    bar->setGeometry(barPlace);
    fitExpiryLine();
  }

  QRect place = mNameHome.translated(-face->x(), 0);
  place.setRight(qMin(place.right(), panelLeft - kNameGap - 1));
  QLabel* name = ui->labelDeviceName;
  if (place == name->geometry()) return;
  const bool refit = place.size() != name->size();
  name->setGeometry(place);
  if (refit) name->setText(fittedLines(oneLine(mDescription), name->font(), name->size()));
}

void SelfServiceItemForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The face has followed the card's width (the slider sees the resize
  // first); its hand-placed bar follows the face, inside its border.
  placeFaceTexts();
}

bool SelfServiceItemForm::connectToMainWindow() { return connectToMainWindow(findMainWindow()); }

bool SelfServiceItemForm::connectToMainWindow(QMainWindow* window) {
  if (!window) return false;
  // Exactly one connection, however often the list asks: a second would ask
  // twice to revoke.
  disconnect(this, SIGNAL(pushButtonRevokeClicked()), window, SLOT(pushButtonRevokeClicked()));
  return connect(this, SIGNAL(pushButtonRevokeClicked()), window, SLOT(pushButtonRevokeClicked()));
}

void SelfServiceItemForm::updateAccessibleName() {
  ui->widgetCard->setAccessibleName(CardSlider::spokenName({mDescription, mExpiryLine}));
}

bool SelfServiceItemForm::isExpanded() const { return mSlider->isOpen(); }

void SelfServiceItemForm::animateOptions(bool open) {
  if (open) {
    mSlider->open();
    emit on_ProfileSelected(mDeviceIdentifier);
  } else {
    mSlider->close();
  }
}

void SelfServiceItemForm::enableKeyboardFocus() { mSlider->setKeyboardFocus(true); }

void SelfServiceItemForm::disableKeyboardFocus() { mSlider->setKeyboardFocus(false); }

void SelfServiceItemForm::mousePressEvent(QMouseEvent* event) {
  animateOptions(!isExpanded());
  event->accept();
}

void SelfServiceItemForm::keyPressEvent(QKeyEvent* event) {
  if (CardSlider::isToggleKey(event->key())) animateOptions(!isExpanded());
  // Keys stop at the card; the list beneath does not scroll or act on them.
  event->accept();
}

void SelfServiceItemForm::on_pushButtonRevoke_clicked() {
  // The window revokes the list's selected credential: name this card's
  // first, so the revocation never lands on another card opened earlier.
  if (!isExpanded()) return;
  emit on_ProfileSelected(mDeviceIdentifier);
  emit pushButtonRevokeClicked();
}
