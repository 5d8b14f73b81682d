#ifndef TAVIX_PLATFORM_PROGRESSINDICATOR_H
#define TAVIX_PLATFORM_PROGRESSINDICATOR_H

class QPainter;
class QRect;
class QWidget;

// The busy indicator of a window's title bar. The phone drew a spinner next to the title
// while a window's attribute asked for it; here the window frame's bar shows it while the
// window shows, under a dialog too, and a window that no frame shows gets a small spinner
// in its top right corner, over its content, for as long as the wish stands. The wish is kept on the
// window so that callers, the frame and tests can read it back.
namespace Tavix {
namespace Platform {

void setProgressIndicator(QWidget* window, bool on);
bool isProgressIndicatorShown(const QWidget* window);

// The spinner itself: a ring with an arc turned by angle degrees, drawn within area.
void paintProgressSpinner(QPainter& painter, const QRect& area, int angle);

} // namespace Platform
} // namespace Tavix

#endif
