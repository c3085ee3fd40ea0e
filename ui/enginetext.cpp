/*
 * Copies engine texts into QByteArray and always frees the original block, even when it is empty,
 * null or given a non-positive length.
 */
#include "enginetext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>
#include <cstdlib>

QByteArray TakeEngineText(char* text) {
  QByteArray copy(text != nullptr ? text : "");
  std::free(text);
  return copy;
}

QByteArray TakeEngineText(char* text, int64_t length) {
  QByteArray copy;
  // A length above INT_MAX is cut to INT_MAX.
  if (text != nullptr && length > 0) copy = QByteArray(text, int(qMin<int64_t>(length, INT_MAX)));
  std::free(text);
  return copy;
}

bool OperationSucceeded(const QByteArray& document) {
  const QJsonValue result = QJsonDocument::fromJson(document).object().value(QLatin1String("result"));
  // A result of "true" as a string, or 1 as a number, still counts as false.
  return result.isBool() && result.toBool();
}
