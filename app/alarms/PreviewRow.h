#ifndef TAVIX_PREVIEWROW_H
#define TAVIX_PREVIEWROW_H

#include <QString>

class QAbstractButton;
class ScaledPixmap;

// What the strip's two row kinds share.
namespace PreviewRow {

// The title of a row: the text itself when it has at most maxLength characters, else its
// first maxLength - 3 characters and "..." (maxLength characters in all).
QString titleText(const QString& text, int maxLength);

// Gives a new row its size rules, font and the theme's row background.
void setUp(QAbstractButton* row, ScaledPixmap& background);

// Draws the background stretched over the whole row.
void paintBackground(QAbstractButton* row, const ScaledPixmap& background);

} // namespace PreviewRow

#endif
