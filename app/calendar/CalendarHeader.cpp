#include "CalendarHeader.h"

#include "Clock.h"
#include "Config.h"
#include "Pool.h"
#include "ShadowedText.h"
#include "ThemeFont.h"

#include <QLocale>
#include <QPainter>

CalendarHeader::CalendarHeader(QWidget* parent)
    : QWidget(parent)
    , m_dateTime(Tavix::Clock::currentDateTime())
    , m_weekStartsMonday(Config::instance()->weekStartsWith)
{
    setFixedSize(700, 50);
}

void CalendarHeader::setDateTime(QDateTime dateTime)
{
    m_dateTime = dateTime;
    // Only the day mode paints the date.
    if (m_mode == DayMode)
        repaint();
}

void CalendarHeader::setMode(CalendarMode mode)
{
    if (mode == WeekMode || mode == MonthMode)
        m_weekStartsMonday = Config::instance()->weekStartsWith;
    m_mode = mode;
    switch (mode) {
    case WeekMode: setFixedSize(725, 50); break;
    case DayMode: setFixedSize(700, 70); break;
    case MonthMode: setFixedSize(700, 50); break;
    }
    repaint();
}

int CalendarHeader::weekdayOfColumn(int k) const
{
    return m_weekStartsMonday ? k + 1 : (k + 6) % 7 + 1;
}

void CalendarHeader::showEvent(QShowEvent* event)
{
    m_weekStartsMonday = Config::instance()->weekStartsWith;
    QWidget::showEvent(event);
}

void CalendarHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = ThemeFont::font(20);
    font.setItalic(true);
    painter.setFont(font);
    const int w = width();
    const int h = height();
    if (m_mode == DayMode) {
        const QString text = QLocale().toString(m_dateTime.date(), QLocale::LongFormat);
        ShadowedText::draw(painter, QRect(QPoint(1, 12), QPoint(w, h + 11)), QRect(QPoint(0, 10), QPoint(w - 1, h + 9)),
                           Qt::AlignCenter, text);
        return;
    }
    const int d = w / 7;
    for (int k = 0; k < 7; ++k) {
        const QString name = Tavix::Pool::localizedShortWeekDay(weekdayOfColumn(k));
        ShadowedText::draw(painter, QRect(QPoint(k * d + 1, 12), QPoint((k + 1) * d, h + 11)),
                           QRect(QPoint(k * d, 10), QPoint((k + 1) * d - 1, h + 9)), Qt::AlignLeft, name);
    }
}
