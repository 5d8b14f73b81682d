/*
 * Keeps the free band above the tiles as the viewport's top margin, with no second copy.
 */
#include "TileScrollArea.h"

TileScrollArea::TileScrollArea(QWidget* parent) : QScrollArea(parent)
{
}

void TileScrollArea::setTopBand(int height)
{
    if (viewportMargins().top() != height)
        setViewportMargins(0, qMax(0, height), 0, 0);
}

int TileScrollArea::topBand() const
{
    return viewportMargins().top();
}
