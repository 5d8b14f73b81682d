#ifndef TAVIX_PLATFORM_PROGRESSINDICATOR_H
#define TAVIX_PLATFORM_PROGRESSINDICATOR_H

class QWidget;

// The busy indicator of a window's title bar. The phone drew a spinner next to the title
// while a window's attribute asked for it; here the window gets a small spinner in its
// top right corner, over its content, for as long as the wish stands. The wish is kept on
// the window so that callers and tests can read it back.
namespace Tavix {
namespace Platform {

void setProgressIndicator(QWidget* window, bool on);
bool isProgressIndicatorShown(const QWidget* window);

} // namespace Platform
} // namespace Tavix

#endif
