#include "PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The full size of a stored picture, read from its header; invalid when it does not decode.
QSize pictureSize(const QByteArray& data)
{
    QByteArray bytes = data; // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// The picture decoded straight at the size (a JPEG decoder scales while it decodes, which
// spares decoding and then shrinking a photo of many megapixels); null when it does not
// decode.
QImage decodeAt(const QByteArray& data, const QSize& size)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(size);
    return reader.read();
}

QSize scaledToHeight(const QSize& full, int height)
{
    return QSize(qMax(1, qRound(double(full.width()) * height / full.height())), qMax(1, height));
}

QSize scaledToWidth(const QSize& full, int width)
{
    return QSize(qMax(1, width), qMax(1, qRound(double(full.height()) * width / full.width())));
}

qint64 pixels(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

// The picture decoded at the size, or why it is not.
DecodedPicture decoded(const QByteArray& data, const QSize& full, const QSize& size, bool fitHeight)
{
    DecodedPicture picture;
    picture.full = full;
    picture.fitHeight = fitHeight;
    if (pixels(full) > PictureDecoder::MaximumPixels || pixels(size) > PictureDecoder::MaximumPixels) {
        picture.outcome = DecodedPicture::TooLarge;
        return picture;
    }
    picture.image = decodeAt(data, size);
    picture.outcome = picture.image.isNull() ? DecodedPicture::Undecodable : DecodedPicture::Shown;
    if (!picture.image.isNull())
        picture.scale = float(picture.image.height()) / float(full.height());
    return picture;
}

} // namespace

namespace PictureDecoder {

DecodedPicture fitted(const QByteArray& data, const QSize& box)
{
    const QSize full = pictureSize(data);
    if (full.width() <= 0 || full.height() <= 0)
        return DecodedPicture();
    QSize size = scaledToHeight(full, box.height());
    bool fitHeight = true;
    if (size.width() > box.width()) {
        size = scaledToWidth(full, box.width());
        fitHeight = false;
    }
    // A picture too large to show is refused from its header alone.
    if (pixels(full) > MaximumPixels)
        size = full;
    return decoded(data, full, size, fitHeight);
}

DecodedPicture zoomed(const QByteArray& data, float factor, bool fitHeight)
{
    const QSize full = pictureSize(data);
    if (full.width() <= 0 || full.height() <= 0)
        return DecodedPicture();
    const QSize size = fitHeight ? scaledToHeight(full, int(factor * full.height()))
                                 : scaledToWidth(full, int(factor * full.width()));
    DecodedPicture picture = decoded(data, full, size, fitHeight);
    if (picture.outcome == DecodedPicture::Shown)
        picture.scale = factor;
    return picture;
}

} // namespace PictureDecoder
