#ifndef TAVIX_TEXTFIT_H
#define TAVIX_TEXTFIT_H

class QWidget;
class QString;

namespace TextFit {

// Gives the widget its font at the point size asked, made smaller (down to 10 points)
// until every line of the text fits into room pixels.
void shrinkToFit(QWidget* widget, const QString& text, int points, int room);

} // namespace TextFit

#endif
