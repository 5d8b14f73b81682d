/*
 * Holds one X connection for its lifetime and copies a rectangle of the first screen's root window
 * on request.
 */
#include "ScreenArea.h"

#include <xcb/xcb.h>

#include <cstdlib>

ScreenArea::ScreenArea(const QString& display, const QRect& area)
    : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    , m_area(area)
{
}

ScreenArea::~ScreenArea()
{
    xcb_disconnect(m_connection);
}

bool ScreenArea::isOpen() const
{
    // xcb_connect() returns an object even on failure, so errors are asked for here.
    return !xcb_connection_has_error(m_connection);
}

QByteArray ScreenArea::read() const
{
    if (!isOpen())
        return QByteArray();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The reply is malloc'ed and owned by the caller; ~0u asks for all planes.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(m_area.x()), int16_t(m_area.y()),
                      uint16_t(m_area.width()), uint16_t(m_area.height()), ~0u),
        nullptr);
    if (!image)
        return QByteArray();
    // Deep copy, since the image data lies inside the reply freed next.
    const QByteArray pixels(reinterpret_cast<const char*>(xcb_get_image_data(image)), xcb_get_image_data_length(image));
    std::free(image);
    return pixels;
}
