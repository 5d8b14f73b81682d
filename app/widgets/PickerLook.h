#ifndef TAVIX_PICKERLOOK_H
#define TAVIX_PICKERLOOK_H

class QListView;
class QListWidget;
class QMenu;
class QWidget;

// The look of every list a finger picks from: the theme's font, rows at least
// RowHeight pixels high, long entries elided at the right, no horizontal scrolling.
namespace PickerLook {

constexpr int RowHeight = 70;
constexpr int PointSize = 20;
// A picker window spans the screen and is as high as its rows need, up to the 424
// pixels under the frame.
constexpr int Width = 800;
constexpr int MaxHeight = 424;

void applyTo(QListView* list);
void applyTo(QMenu* menu);

// Sizes the picker window around its list, which fills it without margins: Width wide,
// as high as its rows need, or as many whole rows as fit in MaxHeight when they do not.
void fitWindow(QWidget* window, QListWidget* list);

} // namespace PickerLook

#endif
