#ifndef TAVIX_POPUPLOOK_H
#define TAVIX_POPUPLOOK_H

#include <QFont>
#include <QString>

class QFontMetrics;
class QLabel;

// The look shared by the popups that carry a row of action columns (a themed button above
// its caption, columns parted by thin separators) under a one-line title.
namespace PopupLook {

// "Nokia Sans" at 16 points: the font of the title and of every caption.
QFont labelFont();

// A title: the label font in the popups' dark text colour.
void styleTitle(QLabel* title);
// A caption under a column's button: as a title, word-wrapped, at the top and centred.
void styleCaption(QLabel* caption);
// A separator between two columns: the theme's "PopupWindowSeparator" image.
void styleSeparator(QLabel* separator);

// The text cut to the width: while it is not narrower than width, its last 5 characters
// give way to "..."; the cutting stops at "..." alone even when that does not fit. An
// empty text stays empty.
QString fitTitle(const QString& text, const QFontMetrics& metrics, int width);

} // namespace PopupLook

#endif
