/*
 * Builds the secondary button from its form and can shrink the vertical padding written in its
 * style sheet.
 */
#include "buttonpalvineform2.h"

#include <QRegularExpression>

#include "ui_buttonpalvineform2.h"

ButtonPalvineForm2::ButtonPalvineForm2(QWidget* parent) : QPushButton(parent), ui(new Ui::ButtonPalvineForm2) {
  ui->setupUi(this);
}

ButtonPalvineForm2::~ButtonPalvineForm2() { delete ui; }

void ButtonPalvineForm2::fitPaddingToHeight(int height) {
  static const QRegularExpression padding(QStringLiteral("padding: (\\d+)px (\\d+)px;"));
  QString sheet = styleSheet();
  const QRegularExpressionMatch match = padding.match(sheet);
  if (!match.hasMatch()) return;
  // Worked example: with a height of 30 and a font height of 18, room is 6. A sheet with "padding:
  // 8px 16px;" then becomes "padding: 6px 16px;", while a sheet with 4px is left alone. Only the
  // first match is rewritten.
  const int room = qMax(0, (height - fontMetrics().height()) / 2);
  if (room >= match.captured(1).toInt()) return;
  sheet.replace(match.capturedStart(), match.capturedLength(),
                QStringLiteral("padding: %1px %2px;").arg(room).arg(match.captured(2)));
  setStyleSheet(sheet);
}
