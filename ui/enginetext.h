// Texts the engine hands over (lib/palvine.h): each is a malloc() block that
// the caller frees. The window takes every one over here, so that nothing
// else frees an engine text.
#ifndef ENGINETEXT_H
#define ENGINETEXT_H

#include <QByteArray>

#include <cstdint>

// The text up to its NUL; the block is freed, also when empty. A null
// pointer reads as the empty text.
QByteArray TakeEngineText(char* text);
// The first `length` bytes of the text (none when `length` is not positive);
// the block is freed.
QByteArray TakeEngineText(char* text, int64_t length);

// The `result` member of an operation document (delete, revocation, add or
// refresh status); a missing member or a text that is not JSON counts as
// false.
bool OperationSucceeded(const QByteArray& document);

#endif  // ENGINETEXT_H
