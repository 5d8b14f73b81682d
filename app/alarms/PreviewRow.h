#ifndef TAVIX_PREVIEWROW_H
#define TAVIX_PREVIEWROW_H

#include <QString>

class QAbstractButton;
class QLabel;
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

// Shows the text in the label at the largest point size up to maxPointSize at which it
// fits the label's room (wrapped when the label wraps), so that no font cuts it.
void fitText(QLabel* label, const QString& text, int maxPointSize);

} // namespace PreviewRow

#endif
