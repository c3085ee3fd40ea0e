// Translated texts fit their widgets: in every catalogue, each shown label's
// and button's text (Send Logs on each of its three screens among them), laid
// out in the window's 353 x 595, lies inside the part of the widget that is
// not clipped, across and (for the glyphs' ink) up and down.
#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <optional>

#include "aboutscreenform.h"
#include "cardslider.h"
#include "fake_engine.h"
#include "iconbutton.h"
#include "initialscreenform.h"
#include "popupscreenform.h"
#include "popupscreenform2.h"
#include "processingscreenform.h"
#include "profileitemform.h"
#include "profilescreenform.h"
#include "selfserviceform.h"
#include "selfserviceitemform.h"
#include "stepareaform.h"
#include "ui_test_support.h"

namespace {

// The part of `widget` that `root` shows, in `root`'s coordinates.
QRect ShownPart(QWidget* widget, QWidget* root) {
  QRect shown(widget->mapTo(root, QPoint()), widget->size());
  for (QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
    shown &= QRect(w->mapTo(root, QPoint()), w->size());
  return shown & root->rect();
}

// Where a text goes: its rectangle in `root`'s coordinates and the flags it
// is drawn with.
struct Placed {
  QString text;
  QFontMetrics metrics;
  QRect box;
  int flags;
};

QString PlainText(const QLabel* label) {
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (!rich) return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

Placed PlaceLabel(QLabel* label, QWidget* root) {
  QRect box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  int indent = label->indent();
  if (indent < 0 && label->frameWidth() > 0) indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft) box.setLeft(box.left() + indent);
    if (align & Qt::AlignRight) box.setRight(box.right() - indent);
  }
  box.translate(label->mapTo(root, QPoint()));
  const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                    (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
  return {PlainText(label), label->fontMetrics(), box, flags};
}

Placed PlaceButton(QPushButton* button, QWidget* root) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
  const QRect box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  QString text = button->text();
  text.remove(QLatin1Char('&'));
  return {text, button->fontMetrics(), box.translated(button->mapTo(root, QPoint())), int(Qt::AlignCenter)};
}

// Where a placed text reaches past the shown part of its widget; empty when
// it fits.
QString Overflow(const Placed& placed, const QRect& shown) {
  if (placed.text.trimmed().isEmpty()) return {};
  const QFontMetrics& fm = placed.metrics;
  QRect needed;
  if (placed.flags & Qt::TextWordWrap || placed.text.contains(QLatin1Char('\n'))) {
    // Wrapped lines: their line boxes.
    needed = fm.boundingRect(placed.box, placed.flags, placed.text);
  } else {
    // One line: its advance across, its glyphs' ink up and down.
    const QRect line = QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(placed.flags),
                                           QSize(fm.horizontalAdvance(placed.text), fm.height()), placed.box);
    const QRect ink = fm.tightBoundingRect(placed.text);
    needed = QRect(line.left(), line.top() + fm.ascent() + ink.top(), line.width(), ink.height());
  }
  const QRect usable = placed.box & shown;
  if (usable.contains(needed)) return {};
  return QStringLiteral("needs %1x%2 at (%3,%4), has %5x%6 at (%7,%8)")
      .arg(needed.width())
      .arg(needed.height())
      .arg(needed.x())
      .arg(needed.y())
      .arg(usable.width())
      .arg(usable.height())
      .arg(usable.x())
      .arg(usable.y());
}

// Every shown label and button text under `root` that does not fit, one line
// each: object name, text, what it needs and what it has.
QStringList Overflows(QWidget* root) {
  // Lay out what the last change of texts or visibility asked for.
  QApplication::processEvents();
  QStringList found;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root)) continue;
    std::optional<Placed> placed;
    if (auto* label = qobject_cast<QLabel*>(widget))
      placed = PlaceLabel(label, root);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
      placed = PlaceButton(button, root);
    if (!placed) continue;
    const QString overflow = Overflow(*placed, ShownPart(widget, root));
    if (!overflow.isEmpty()) found << QStringLiteral("%1 \"%2\": %3").arg(widget->objectName(), placed->text, overflow);
  }
  return found;
}

const char kNoProfiles[] = R"({"count": 0, "profiles": null})";
const char kProfile[] = R"({"index": %1, "organization": "Acme", "friendlyname": "%2", "ssid": "%2", "updated": %3,
    "expires": %4, "isexpired": %5, "isauthfailed": false, "isrevoked": %6})";
// A valid, an expired and a revoked credential.
const char* const kCredentials[] = {
    R"({"device_identifier": "a", "device_description": "Anna's laptop", "valid_to": "2026-09-30T23:00:00Z"})",
    R"({"device_identifier": "b", "device_description": "Old phone", "valid_to": "2025-05-02T08:15:30Z"})",
    R"({"device_identifier": "e", "device_description": "Tablet", "valid_to": "2026-01-31T23:00:00Z",
        "revoked_at": "2025-06-10T08:30:00Z"})"};

// A white window the main window's size holding `screen` in a layout, as the
// main window holds its screens.
std::unique_ptr<QWidget> Window(QWidget* screen, QSize size = QSize(353, 595)) {
  auto window = std::make_unique<QWidget>();
  window->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
  window->setFixedSize(size);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  screen->setParent(window.get());
  layout->addWidget(screen);
  return window;
}

// Ends a card's slide at once.
bool SlideToEnd(CardSlider* slider) {
  QAbstractAnimation* slide = slider->animation();
  slide->setCurrentTime(slide->totalDuration());
  return slide->state() == QAbstractAnimation::Stopped;
}

bool Shown(QWidget* window) {
  window->show();
  return QTest::qWaitForWindowExposed(window);
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<InstalledCatalogue> mCatalogue;

  void locales() {
    QTest::addColumn<QString>("locale");
    for (const char* locale : kCatalogueLocales) QTest::newRow(locale) << QString::fromLatin1(locale);
  }

  // The catalogue and reading direction of `locale`, as the start-up sets
  // them, until the test ends.
  bool use(const QString& locale) {
    fake_engine::Reset();
    mCatalogue = std::make_unique<InstalledCatalogue>(locale);
    QApplication::setLayoutDirection(locale.startsWith(QLatin1String("ar_")) ? Qt::RightToLeft : Qt::LeftToRight);
    return mCatalogue->loaded();
  }

 private slots:
  void initTestCase() {
    InitUiResources();
    // The desktop's font, not the offscreen platform's stand-in (a wider
    // family at a larger size), so that the texts are measured as people
    // see them; the offscreen platform's 100 dpi against the desktop's 96
    // leaves a little to spare.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans"), 9));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans"));
  }

  void cleanup() {
    mCatalogue.reset();
    QApplication::setLayoutDirection(Qt::LeftToRight);
  }

  void consentScreen_data() { locales(); }
  void consentScreen() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    auto window = Window(new InitialScreenForm);
    QVERIFY(Shown(window.get()));
    const QStringList overflows = Overflows(window.get());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
  }

  void emptyProfileList_data() { locales(); }
  void emptyProfileList() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    fake_engine::SetText("Lib_ProfileList", kNoProfiles);
    auto window = Window(new ProfileScreenForm);
    QVERIFY(Shown(window.get()));
    const QStringList overflows = Overflows(window.get());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
    // Where the text fits, the header keeps its designed width.
    if (locale == QLatin1String("en_US"))
      QCOMPARE(Child<QPushButton>(window.get(), "pushButtonsendLogs")->width(), 100);
  }

  // The header, three cards (current, expired, revoked), then each card's
  // options panel.
  void profileList_data() { locales(); }
  void profileList() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    const QString card = QString::fromLatin1(kProfile);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 day = 86400;
    fake_engine::SetText(
        "Lib_ProfileList",
        QStringLiteral(R"({"count": 3, "profiles": [%1, %2, %3]})")
            .arg(card.arg(0).arg("home-wifi").arg(now - 3 * day).arg(now + 200 * day).arg("false", "false"),
                 card.arg(1).arg("campus-secure").arg(now - 40 * day).arg(now - 10 * day).arg("true", "false"),
                 card.arg(2).arg("lab-net").arg(now - 9 * day).arg(now + 90 * day).arg("false", "true"))
            .toStdString());
    auto* screen = new ProfileScreenForm;
    auto window = Window(screen);
    QVERIFY(Shown(window.get()));
    // The reload that follows the show rebuilds the cards.
    QTRY_COMPARE(fake_engine::CallsTo("Lib_ProfileList").size(), size_t(2));
    QCOMPARE(screen->cards().size(), 3);
    QStringList overflows = Overflows(window.get());
    for (ProfileItemForm* item : screen->cards()) {
      item->toggleOptions(true);
      QVERIFY(SlideToEnd(item->slider()));
      // The face slides partly out of view; the panel must show its texts.
      overflows << Overflows(item->slider()->panel());
    }
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
  }

  // Refresh's label is the question cut before its mark: in every catalogue
  // a plain label, no question mark of any script left, whole on its button.
  void refreshLabel_data() { locales(); }
  void refreshLabel() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    auto* card = new ProfileItemForm;
    auto window = Window(card);
    QVERIFY(Shown(window.get()));
    card->setProfile(QJsonObject{{"index", 0}, {"ssid", "net"}});
    card->toggleOptions(true);
    QVERIFY(SlideToEnd(card->slider()));
    auto* button = Child<IconButton>(card, "pushButtonRefresh");
    QVERIFY(button);
    const QString label = button->buttonText();
    QVERIFY(!label.trimmed().isEmpty());
    for (const QChar mark : {QChar(u'?'), QChar(0x00BF), QChar(0xFF1F), QChar(0x061F)})
      QVERIFY2(!label.contains(mark), qPrintable(label));
    QApplication::processEvents();
    auto* text = Child<QLabel>(button, "labelText");
    const QString overflow = Overflow(PlaceLabel(text, card), ShownPart(text, card));
    QVERIFY2(overflow.isEmpty(), qPrintable(label + ": " + overflow));
  }

  // The About screen under the delete panel, then under both revoke panels.
  void overlays_data() { locales(); }
  void overlays() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(353, 595);
    (new AboutScreenForm(window.get()))->setGeometry(0, 0, 353, 595);
    auto* popup = new PopupScreenForm(window.get());
    auto* popup2 = new PopupScreenForm2(window.get());
    for (QWidget* overlay : {static_cast<QWidget*>(popup), static_cast<QWidget*>(popup2)}) {
      overlay->setGeometry(0, 0, 353, 595);
      overlay->hide();
    }
    QVERIFY(Shown(window.get()));
    QStringList overflows = Overflows(window.get());
    popup->showConfirmation(true);
    overflows << Overflows(popup);
    popup->hide();
    popup2->showRevokeDevice(true);
    overflows << Overflows(popup2);
    popup2->showRevokeCurrentDevice(true);
    overflows << Overflows(popup2);
    overflows.removeDuplicates();
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
  }

  // A valid, an expired and a revoked credential, closed and open.
  void credentialCards_data() { locales(); }
  void credentialCards() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    QLocale::setDefault(QLocale(locale));
    const QDateTime now(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC);
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    QList<SelfServiceItemForm*> cards;
    for (const char* json : kCredentials) {
      auto* card = new SelfServiceItemForm(list);
      card->setCertificate(QJsonDocument::fromJson(json).object(), false, now);
      layout->addWidget(card);
      cards << card;
    }
    layout->addStretch();
    auto window = Window(list);
    QVERIFY(Shown(window.get()));
    QStringList overflows = Overflows(window.get());
    for (SelfServiceItemForm* card : cards) {
      card->animateOptions(true);
      QVERIFY(SlideToEnd(card->slider()));
      overflows << Overflows(card->slider()->panel());
    }
    QLocale::setDefault(QLocale::system());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
  }

  // The credential list's header row: the network's name and Send Logs. (Its
  // other texts are English-only and the same in every locale.)
  void credentialListHeader_data() { locales(); }
  void credentialListHeader() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    auto* screen = new SelfServiceForm;
    auto window = Window(screen);
    screen->setSsidText(QStringLiteral("campus-secure"));
    QVERIFY(Shown(window.get()));
    QApplication::processEvents();
    auto* sendLogs = Child<QPushButton>(screen, "pushButtonsendLogs");
    auto* title = Child<QLabel>(screen, "labelNetworkCredential");
    QVERIFY(sendLogs && title);
    const QString buttonOverflow = Overflow(PlaceButton(sendLogs, window.get()), ShownPart(sendLogs, window.get()));
    QVERIFY2(buttonOverflow.isEmpty(), qPrintable(sendLogs->text() + ": " + buttonOverflow));
    const QString titleOverflow = Overflow(PlaceLabel(title, window.get()), ShownPart(title, window.get()));
    QVERIFY2(titleOverflow.isEmpty(), qPrintable(title->text() + ": " + titleOverflow));
  }

  // The step indicator in the processing screen's width.
  void steps_data() { locales(); }
  void steps() {
    QFETCH(QString, locale);
    QVERIFY(use(locale));
    auto* steps = new StepAreaForm;
    steps->setMinimumSize(352, 150);
    auto window = Window(steps, QSize(353, 150));
    QVERIFY(Shown(window.get()));
    steps->setProgress(200);
    const QStringList overflows = Overflows(window.get());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
  }

  // The processing screen under way, after a success, and after a failure
  // with the common view and with the wired-only device's own header.
  void processingScreen_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("progress");
    for (const char* locale : kCatalogueLocales)
      for (int progress : {200, 360, -49, -18})
        QTest::addRow("%s %d", locale, progress) << QString::fromLatin1(locale) << progress;
  }
  void processingScreen() {
    QFETCH(QString, locale);
    QFETCH(int, progress);
    QVERIFY(use(locale));
    auto* screen = new ProcessingScreenForm;
    auto window = Window(screen);
    QVERIFY(Shown(window.get()));
    screen->setProgress(0);
    screen->setProgress(progress);
    if (progress < 0) screen->showResult("{\"result\": false}", progress);
    const QStringList overflows = Overflows(window.get());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QLatin1Char('\n'))));
    // Where the texts fit, the failure header keeps its designed indent.
    if (locale == QLatin1String("en_US") && progress == -49)
      QCOMPARE(Child<QLabel>(window.get(), "headerLabel")->x(), 100);
  }

  // An option button's text in the card's 100-pixel panel: kept as designed
  // where it fits, else on two lines, else in a smaller font, never below
  // the smallest size; the button's text stays the one given.
  void optionText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("fits");
    QTest::newRow("one line") << "Delete" << false << false << true;
    QTest::newRow("two lines") << "Send it now" << true << false << true;
    QTest::newRow("one long word") << "Aktualisieren" << true << true << true;
    QTest::newRow("hangul between syllables") << QString::fromUtf8("새로 고치시겠습니까") << true << true << true;
    QTest::newRow("too long at any size") << "Donaudampfschifffahrtsgesellschaft" << true << true << false;
  }
  void optionText() {
    QFETCH(QString, text);
    QFETCH(bool, wrapped);
    QFETCH(bool, shrunk);
    QFETCH(bool, fits);
    QVERIFY(use(QStringLiteral("en_US")));
    auto* card = new ProfileItemForm;
    auto window = Window(card);
    QVERIFY(Shown(window.get()));
    card->toggleOptions(true);
    QVERIFY(SlideToEnd(card->slider()));
    auto* button = Child<IconButton>(card, "pushButtonDelete");
    QVERIFY(button);
    const qreal designed = Child<QLabel>(button, "labelText")->font().pointSizeF();
    button->setButtonText(text);
    QApplication::processEvents();
    auto* label = Child<QLabel>(button, "labelText");
    QCOMPARE(button->buttonText(), text);
    QCOMPARE(label->wordWrap(), wrapped);
    QCOMPARE(label->font().pointSizeF() < designed, shrunk);
    QVERIFY(label->font().pointSizeF() >= IconButton::kSmallestTextPoints);
    QCOMPARE(Overflow(PlaceLabel(label, card), ShownPart(label, card)).isEmpty(), fits);
  }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
