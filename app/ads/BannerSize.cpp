/*
 * Converts between banner size numbers and pixel dimensions through one table. The enum value is
 * the index, so the order of the rows must follow BannerSize.
 */
#include "BannerSize.h"

#include <iterator>

namespace BannerAdFramework {

namespace {

// Pixel sizes, indexed by BannerSize value.
const QSize PixelSizes[] = {
    {300, 100}, {728, 90}, {468, 60}, {234, 60}, {120, 240}, {300, 250}, {720, 300}, {120, 90},
    {120, 60}, {88, 31}, {240, 400}, {300, 600}, {160, 600}, {120, 600}, {250, 250}, {336, 280},
    {180, 150}, {125, 125}, {120, 20}, {168, 28}, {216, 36}, {300, 50}, {780, 60},
};

const int SizeCount = int(std::size(PixelSizes));

} // namespace

QSize bannerPixelSize(BannerSize size)
{
    const int index = int(size);
    // The table has 23 rows, so 22 is the last valid index and NoBannerSize (255) gives 0 x 0.
    if (index < 0 || index >= SizeCount)
        return QSize(0, 0);
    return PixelSizes[index];
}

BannerSize bannerSizeFromPixels(int width, int height)
{
    // For example, 468 x 60 matches at index 2, which is Size468x60.
    for (int index = 0; index < SizeCount; ++index) {
        if (PixelSizes[index].width() == width && PixelSizes[index].height() == height)
            return BannerSize(index);
    }
    return NoBannerSize;
}

} // namespace BannerAdFramework
