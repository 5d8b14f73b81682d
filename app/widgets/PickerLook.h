#ifndef TAVIX_PICKERLOOK_H
#define TAVIX_PICKERLOOK_H

class QListWidget;
class QMenu;
class QWidget;

// The look of every list a finger picks from: the theme's font, rows at least
// RowHeight pixels high, long entries elided at the right, no horizontal scrolling.
namespace PickerLook {

constexpr int RowHeight = 70;
constexpr int PointSize = 20;
// The widest a picker window grows, and the highest, on the 800 x 424 screen.
constexpr int Width = 720;
constexpr int MaxHeight = 408;

void applyTo(QListWidget* list);
void applyTo(QMenu* menu);

// Sizes the picker window around its list: Width wide, as high as its rows need up to
// MaxHeight.
void fitWindow(QWidget* window, QListWidget* list);

} // namespace PickerLook

#endif
