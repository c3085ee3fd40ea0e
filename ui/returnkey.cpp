/*
 * Installs a single application-wide event filter. It turns Return or Enter, with no modifier but
 * the keypad's, into a click on the focused, enabled push button that is neither auto-default nor
 * default.
 */
#include "returnkey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class ReturnKeyPress : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    // The filter sees every object's events, so it acts only on the push button that holds the
    // focus.
    if (!button || !button->hasFocus() || !button->isEnabled() || button->autoDefault() || button->isDefault()) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // A held key presses once.
    if (!key->isAutoRepeat()) button->click();
    // An auto-repeat is consumed too, so a held key never reaches the parent.
    return true;
  }
};

}  // namespace

void installReturnKeyPress() {
  static const char kName[] = "palvineReturnKeyPress";
  // A direct child of the application with this name means the filter is already installed.
  if (!qApp || qApp->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return;
  auto* filter = new ReturnKeyPress(qApp);
  filter->setObjectName(QLatin1String(kName));
  qApp->installEventFilter(filter);
}
