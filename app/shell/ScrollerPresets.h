#ifndef TAVIX_SCROLLERPRESETS_H
#define TAVIX_SCROLLERPRESETS_H

#include <QScrollerProperties>

// Kinetic-scrolling property sets. main() installs the start-up set as the default of
// every scroller (installStartupScrollerProperties) before any window exists; screens
// change single metrics of their own scrollers afterwards.

// Every metric at the program's base value.
QScrollerProperties baseScrollerProperties();
// The base set with a short press delay, a strong deceleration and a light smoothing.
QScrollerProperties startupScrollerProperties();
// The scrolling library's own values.
QScrollerProperties libraryScrollerProperties();
QScrollerProperties standardScrollerProperties();

// Makes the start-up set the default of every scroller created from now on.
void installStartupScrollerProperties();

#endif
