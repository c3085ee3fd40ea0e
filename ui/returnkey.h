#ifndef RETURNKEY_H
#define RETURNKEY_H

// Return and Enter press the focused push button, as Space does, on every
// screen and panel of the window. Qt leaves both keys to a dialog's default
// button, so outside dialogs they would pass on to the parent (a card would
// close instead of acting). Buttons that take the keys themselves (a dialog's
// buttons, a default button) keep doing so. Installed once on the
// application; later calls change nothing.
void installReturnKeyPress();

#endif  // RETURNKEY_H
