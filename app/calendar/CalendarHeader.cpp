#include "CalendarHeader.h"

#include "Clock.h"
#include "Config.h"
#include "Pool.h"
#include "ShadowedText.h"
#include "WeekStart.h"
#include "ThemeFont.h"

#include <QFontMetrics>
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
    // The day mode paints the date, the week mode the dates of its days: in the next
    // paint of the window, with the page the change loads.
    if (m_mode != MonthMode)
        update();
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
    update();
}

int CalendarHeader::weekdayOfColumn(int k) const
{
    return m_weekStartsMonday ? k + 1 : (k + 6) % 7 + 1;
}

QStringList CalendarHeader::columnNames() const
{
    const QDate first = Tavix::WeekStart::firstDayOfWeek(m_dateTime.date(), m_weekStartsMonday);
    QStringList names;
    for (int k = 0; k < 7; ++k) {
        names.append(Tavix::Pool::localizedShortWeekDay(weekdayOfColumn(k)));
        // A week names the days' dates as well.
        if (m_mode == WeekMode)
            names.last() += QLatin1Char(' ') + QString::number(first.addDays(k).day());
    }
    return names;
}

void CalendarHeader::showEvent(QShowEvent* event)
{
    m_weekStartsMonday = Config::instance()->weekStartsWith;
    QWidget::showEvent(event);
}

void CalendarHeader::paintEvent(QPaintEvent* event)
{
    QFont font = ThemeFont::font(20);
    font.setItalic(true);
    const int w = width();
    const int h = height();
    if (m_mode == DayMode) {
        const QString text = QLocale().toString(m_dateTime.date(), QLocale::LongFormat);
        m_picture.of(this, QLatin1String("day ") + font.key() + QLatin1Char('\n') + text, [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            ShadowedText::draw(painter, QRect(QPoint(1, 12), QPoint(w, h + 11)),
                               QRect(QPoint(0, 10), QPoint(w - 1, h + 9)), Qt::AlignCenter, text);
        });
        QPainter painter(this);
        m_picture.paint(painter, event->rect());
        return;
    }
    const int d = w / 7;
    const QStringList names = columnNames();
    // Each name keeps to its column with a gap before the next: the font gets smaller
    // until the widest fits. An italic's last glyph leans past its advance, so the ink
    // counts, not the advance.
    const auto widest = [&names](const QFont& candidate) {
        int most = 0;
        const QFontMetrics metrics(candidate);
        for (const QString& name : qAsConst(names))
            most = qMax(most, qMax(metrics.horizontalAdvance(name), metrics.boundingRect(name).right() + 1));
        return most;
    };
    // The names and the width seldom change between paints: the size found is kept.
    if (names != m_fittedNames || d != m_fittedWidth || font.family() != m_fittedFamily) {
        while (font.pointSize() > 12 && widest(font) > d - 12)
            font.setPointSize(font.pointSize() - 1);
        m_fittedNames = names;
        m_fittedWidth = d;
        m_fittedFamily = font.family();
        m_fittedPointSize = font.pointSize();
    }
    font.setPointSize(m_fittedPointSize);
    // The names are drawn once while they, the font and the width stay the same.
    m_picture.of(this, QLatin1String("columns ") + font.key() + QLatin1Char('\n') + names.join(QLatin1Char('\n')),
                 [&](QPainter& painter) {
                     painter.setRenderHint(QPainter::Antialiasing);
                     painter.setFont(font);
                     for (int k = 0; k < 7; ++k) {
                         const QString& name = names.at(k);
                         ShadowedText::draw(painter, QRect(QPoint(k * d + 1, 12), QPoint((k + 1) * d, h + 11)),
                                            QRect(QPoint(k * d, 10), QPoint((k + 1) * d - 1, h + 9)), Qt::AlignLeft,
                                            name);
                     }
                 });
    QPainter painter(this);
    m_picture.paint(painter, event->rect());
}
