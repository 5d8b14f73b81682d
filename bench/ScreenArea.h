#ifndef TAVIX_BENCH_SCREENAREA_H
#define TAVIX_BENCH_SCREENAREA_H

#include <QByteArray>
#include <QRect>
#include <QString>

struct xcb_connection_t;

// A part of an X server's screen as the server holds it, read straight from it (no helper
// process between readings): what the programs on it painted last.
class ScreenArea
{
public:
    ScreenArea(const QString& display, const QRect& area);
    ~ScreenArea();
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;

    bool isOpen() const;
    // Its pixels now, empty when they cannot be read.
    QByteArray read() const;

private:
    xcb_connection_t* m_connection;
    QRect m_area;
};

#endif
