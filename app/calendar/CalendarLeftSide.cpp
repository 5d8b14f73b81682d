/*
 * Fills the column beside the calendar: one hour scale for day and week mode, a week-number cell
 * per week for month mode. setMode() deletes and rebuilds the children, except between day and
 * week, where the scale stays. The scale stands ScaleOffset (18) below the content, so moveDay()
 * adds 18 to an incoming position and positionChanged carries the scale's own y less 18.
 */
#include "CalendarLeftSide.h"

#include "Clock.h"
#include "Config.h"
#include "ContainerDrag.h"
#include "DayWidget.h"
#include "MonthWeeks.h"
#include "Window.h"

#include <QMouseEvent>
#include <QVBoxLayout>

CalendarLeftSide::CalendarLeftSide(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_monthStart(Tavix::Clock::currentDateTime())
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setMode(MonthMode);
}

void CalendarLeftSide::clear()
{
    // Only child widgets are found, so the layout itself survives and can be filled again.
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int k = children.size() - 1; k >= 0; --k) {
        m_layout->removeWidget(children.at(k));
        delete children.at(k);
    }
    m_layout->setSpacing(0);
    // These pointed to the widgets just deleted. Other methods test m_hourScale for null to tell
    // whether there is a scale, so it must not dangle.
    m_weekCells.clear();
    m_hourScale = nullptr;
}

void CalendarLeftSide::setMode(CalendarMode mode)
{
    const bool hours = mode == DayMode || mode == WeekMode;
    m_mode = mode;
    // The week and the day show the same scale: it stays from one to the other, and
    // starts where a new one would.
    if (hours && m_hourScale) {
        m_hourScale->move(0, -480);
        return;
    }
    clear();
    if (hours) {
        m_layout->setContentsMargins(0, ScaleOffset, 0, 9);
        m_hourScale = new DayWidget(this, {}, DayWidget::HourScale, 24, 0, QDate());
        // Installing the same filter again only moves it to the front, so rebuilding the scale
        // doesn't handle events twice. The filter stays installed in month mode, which is why
        // eventFilter() checks the mode and the scale.
        installEventFilter(this);
        m_hourScale->setFixedSize(70, 1446);
        m_hourScale->move(0, -480);
        m_hourScale->show();
    } else if (mode == MonthMode) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        const QList<QDateTime> weeks = MonthWeeks::of(m_monthStart, Config::instance()->weekStartsWith);
        for (const QDateTime& week : weeks) {
            auto* cell = new DayWidget(this, {}, DayWidget::WeekNumberCell, 12, 8, week.date());
            m_weekCells.append(cell);
            m_layout->addWidget(cell);
            m_layout->setSpacing(3);
        }
    }
}

void CalendarLeftSide::setDateTime(QDateTime dateTime)
{
    // Goes back to the first of the month: on the 13th, 1 - 13 = -12 days.
    m_monthStart = dateTime.addDays(1 - dateTime.date().day());
    // Another month has other weeks and perhaps another number of them, so the cells are built
    // anew.
    if (m_mode == MonthMode)
        setMode(MonthMode);
    else if (m_hourScale)
        m_hourScale->setDateTime(m_monthStart);
}

void CalendarLeftSide::moveDay(int y)
{
    if (m_hourScale)
        m_hourScale->move(m_scalePosAtPress.x(), y + ScaleOffset);
}

void CalendarLeftSide::snapValueChanged(QVariant)
{
    if (m_hourScale)
        emit positionChanged(m_hourScale->y() - ScaleOffset);
}

bool CalendarLeftSide::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && m_hourScale && (m_mode == DayMode || m_mode == WeekMode)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_scalePosAtPress = m_hourScale->pos();
            // The distance from scale to cursor stays fixed during a drag: with the scale at -100
            // and the cursor at 500 it is 600, so a cursor at 470 asks for -130, which is then
            // clamped.
            m_pressOffset = Window::cursorPos() - m_scalePosAtPress;
            break;
        case QEvent::MouseMove:
            // Without a held button there is no drag, and the offset would be left from an earlier
            // press.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                break;
            m_hourScale->move(m_scalePosAtPress.x(),
                              qBound(ContainerDrag::Lowest, Window::cursorPos().y() - m_pressOffset.y(), 0));
            emit positionChanged(m_hourScale->y() - ScaleOffset);
            break;
        case QEvent::MouseButtonRelease:
            emit positionChanged(m_hourScale->y() - ScaleOffset);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
