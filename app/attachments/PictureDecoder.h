#ifndef TAVIX_PICTUREDECODER_H
#define TAVIX_PICTUREDECODER_H

#include <QImage>
#include <QMetaType>
#include <QSize>

class QByteArray;

// A picture attachment decoded for the attachment player: at the size it is shown at,
// straight from its stored bytes. Decoding runs on the player's loader thread, so the
// result is an image (a pixmap is made from it on the interface thread).
struct DecodedPicture
{
    enum Outcome { Shown, TooLarge, Undecodable };
    Outcome outcome = Undecodable;
    QImage image;
    QSize full;            // the picture's own size, from its header
    bool fitHeight = true; // the zoom factor applies to the height (else to the width)
    float scale = 1.0f;    // shown height against the picture's own height
};
Q_DECLARE_METATYPE(DecodedPicture)

namespace PictureDecoder {

// The most pixels a picture may have to be shown, and a zoomed picture may be decoded
// at: a photo of the best phone cameras fits; a file that claims more (a few kilobytes
// can claim billions) is not decoded at all.
constexpr qint64 MaximumPixels = 64 * 1024 * 1024;

// The picture fitted into the box: to its height, or to its width when the picture
// scaled to the height would be wider than the box.
DecodedPicture fitted(const QByteArray& data, const QSize& box);

// The picture at the zoom factor of its own height (fitHeight) or width.
DecodedPicture zoomed(const QByteArray& data, float factor, bool fitHeight);

} // namespace PictureDecoder

#endif
