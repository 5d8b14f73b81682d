#ifndef TAVIX_TIMEZONEMENU_H
#define TAVIX_TIMEZONEMENU_H

#include "TextureButton.h"

#include <QVector>

// A chooser of 31 time zones from UTC-12:00 to UTC+12:00. Each zone carries its
// offset as hours and minutes in one number (hhmm with the sign of the whole value:
// -330 is UTC-03:30, 545 is UTC+05:45).
class TimeZoneMenu : public TextureButton
{
    Q_OBJECT

public:
    explicit TimeZoneMenu(QWidget* parent = nullptr);

    // Selects the first zone whose text contains the given one ("+05:45", "-12:00");
    // "UTC" and "+00:00" select the UTC zone. No match changes nothing.
    void setTimeZone(const QString& zone);
    // Selects the first zone with that offset; none changes nothing.
    void setTimeZoneOffset(int hhmm);
    // The offset of the current zone, or -1 when none is current.
    int timeZoneOffset() const;

    // Wide enough for the longest zone in the menu's font, left of the chooser's
    // drop-down end: no zone is cut where a layout gives the menu what it asks.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The offset of the zone the user picked.
    void currentTimeZoneChanged(int hhmm);

private slots:
    void currentIndexChanged(int index);

private:
    QVector<int> m_offsets;
};

#endif
