#ifndef TAVIX_SCREENBACKGROUND_H
#define TAVIX_SCREENBACKGROUND_H

class QPainter;
class QWidget;

// The picture behind every settings screen: the chosen background stretched over the
// whole screen.
namespace ScreenBackground {

void paint(QPainter& painter, const QWidget* screen);

} // namespace ScreenBackground

#endif
