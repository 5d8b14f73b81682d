#ifndef BANNERADFRAMEWORK_BANNERSIZE_H
#define BANNERADFRAMEWORK_BANNERSIZE_H

#include <QMetaType>
#include <QSize>
#include <QtGlobal>

namespace BannerAdFramework {

// The banner formats the framework knows, by their number in the ad server's answers and
// in the store's key names. Held as a 32-bit int: values read from outside (255, or any
// unchecked number) stay what they were.
enum BannerSize : qint32 {
    Size300x100 = 0,
    Size728x90 = 1,
    Size468x60 = 2,
    Size234x60 = 3,
    Size120x240 = 4,
    Size300x250 = 5,
    Size720x300 = 6,
    Size120x90 = 7,
    Size120x60 = 8,
    Size88x31 = 9,
    Size240x400 = 10,
    Size300x600 = 11,
    Size160x600 = 12,
    Size120x600 = 13,
    Size250x250 = 14,
    Size336x280 = 15,
    Size180x150 = 16,
    Size125x125 = 17,
    Size120x20 = 18,
    Size168x28 = 19,
    Size216x36 = 20,
    Size300x50 = 21,
    Size780x60 = 22,
    NoBannerSize = 255
};

// The width and height of a size; 0 x 0 for NoBannerSize and every unknown value.
QSize bannerPixelSize(BannerSize size);

// The size whose width and height both match exactly, else NoBannerSize.
BannerSize bannerSizeFromPixels(int width, int height);

} // namespace BannerAdFramework

Q_DECLARE_METATYPE(BannerAdFramework::BannerSize)

#endif
