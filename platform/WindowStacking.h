#ifndef TAVIX_PLATFORM_WINDOWSTACKING_H
#define TAVIX_PLATFORM_WINDOWSTACKING_H

class QWidget;

// Stacked top-level windows and screen orientation. The phone stacked every screen over
// the one it came from and rotated it with the device; here a stacked window is a real
// top-level window kept above its parent's window (transient parent), and the wished
// orientation is recorded for whoever lays the screen out.
namespace Tavix {
namespace Platform {

enum class Orientation { Unspecified, Landscape, Portrait, Automatic };

// Makes the widget a top-level window stacked over its parent widget's window.
void setStackedWindow(QWidget* widget, bool stacked = true);
bool isStackedWindow(const QWidget* widget);

void setOrientation(QWidget* widget, Orientation orientation);
Orientation orientation(const QWidget* widget);

} // namespace Platform
} // namespace Tavix

#endif
