/*
 * Shows tasks as bars in lanes above a row of days and collapses to no height when there are none.
 * The owner sets the first day and then the spans, since spans are filtered against the period in
 * force. Each change lays out all bars anew, adjusts the height and asks for a paint only if
 * something looks different. Painting and hit testing share the same bar rectangles, and a short
 * press is reported as a tap with its task, day and hidden tasks.
 */
#include "AllDayBand.h"

#include "BandTitle.h"
#include "Clock.h"
#include "ThemeFont.h"
#include "TitleMemo.h"
#include "Todo.h"
#include "TodoWidget.h"
#include "Window.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

// As a tap on a day: a press and release closer than this (Manhattan distance).
const int TapDistance = 29;
// Must stay in Qt's normalized form, without spaces or const references, because indexOfSlot()
// compares the text exactly. It names the same slot as the connection in the constructor.
const char* const TapSlot = "bandTapped(Tavix::Todo*,QDate,QList<Tavix::Todo*>)";

// The single source of the bar font: lane height, text fitting and painting must all measure with
// the same one.
QFont barFont()
{
    return ThemeFont::font(12);
}

} // namespace

// At least one day is kept, as the width is divided by the day count. Zero lanes shown means no
// limit.
AllDayBand::AllDayBand(QWidget* parent, int dayCount, int lanesShown)
    : QWidget(parent)
    , m_dayCount(qMax(1, dayCount))
    , m_lanesShown(qMax(0, lanesShown))
{
    setObjectName(QStringLiteral("AllDayBand"));
    setFixedHeight(0);
    hide();
    // A queued connection stores its arguments and needs these types registered by name.
    qRegisterMetaType<Tavix::Todo*>("Tavix::Todo*");
    qRegisterMetaType<QList<Tavix::Todo*>>("QList<Tavix::Todo*>");
    // Connects to the nearest ancestor that has the slot, looked up once, so the parent chain must
    // already stand when the band is made. The queued call runs after the mouse handler has
    // returned, so the receiver may rebuild the band.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->metaObject()->indexOfSlot(TapSlot) >= 0) {
            connect(this, SIGNAL(tapped(Tavix::Todo*,QDate,QList<Tavix::Todo*>)), ancestor,
                    SLOT(bandTapped(Tavix::Todo*,QDate,QList<Tavix::Todo*>)),
                    Qt::QueuedConnection);
            break;
        }
    }
}

int AllDayBand::laneHeight()
{
    return QFontMetrics(barFont()).height() + 4;
}

void AllDayBand::setFirstDay(const QDate& first)
{
    if (first == m_first)
        return;
    // The tasks of another period do not belong here; the owner hands them in next.
    m_first = first;
    m_spans.clear();
    placeBars();
}

QDate AllDayBand::firstDay() const
{
    return m_first;
}

void AllDayBand::setSpans(const QVector<TaskSpan>& spans)
{
    m_spans.clear();
    // The last day is included: seven days from the 3rd end on the 9th.
    const QDate last = m_first.addDays(m_dayCount - 1);
    for (const TaskSpan& span : spans) {
        if (span.inBand() && span.touches(m_first, last))
            m_spans.append(span);
    }
    placeBars();
}

QList<AllDayBand::Bar> AllDayBand::bars() const
{
    return m_bars;
}

int AllDayBand::lanes() const
{
    return m_lanes;
}

void AllDayBand::placeBars()
{
    // The bars as shown before: a band placed again as it was asks for no paint.
    const QList<Bar> before = m_bars;
    m_bars.clear();
    // Each task takes the first lane free over all its days, in list order.
    QVector<QVector<bool>> taken;
    QVector<QList<Tavix::Todo*>> hiddenOn(m_dayCount);
    // One bar for each span, in the spans' order.
    QList<Bar> placed;
    // Lanes past the last one shown are not told apart: their bars all go behind "+N".
    const int lanesLooked = m_lanesShown == 0 ? INT_MAX : m_lanesShown;
    for (const TaskSpan& span : qAsConst(m_spans)) {
        Bar bar;
        bar.todo = span.todo;
        // Cuts the span to the days shown: in a seven-day band, one from two days before the start
        // to day 9 becomes 0 to 6.
        bar.firstDay = qMax(0, int(m_first.daysTo(span.startDay())));
        bar.lastDay = qMin(m_dayCount - 1, int(m_first.daysTo(span.endDay())));
        int lane = 0;
        for (; lane < lanesLooked; ++lane) {
            // A lane added here is free on all days, so the search ends in it; without a limit
            // this is what stops the loop.
            if (lane == taken.size())
                taken.append(QVector<bool>(m_dayCount, false));
            bool free = true;
            for (int day = bar.firstDay; day <= bar.lastDay && free; ++day)
                free = !taken.at(lane).at(day);
            if (free)
                break;
        }
        // No lane within the limit was free. One extra row, added once and never marked, makes the
        // count exceed the limit: with two lanes and three tasks on one day it reaches 3, and the
        // band is crowded.
        if (lane == lanesLooked) {
            if (taken.size() == lanesLooked)
                taken.append(QVector<bool>(m_dayCount, false));
        } else {
            for (int day = bar.firstDay; day <= bar.lastDay; ++day)
                taken[lane][day] = true;
        }
        bar.lane = lane;
        placed.append(bar);
    }
    const int lanesShown = m_lanesShown == 0 ? int(taken.size()) : m_lanesShown;
    const bool crowded = taken.size() > lanesShown;
    m_lanes = qMin(int(taken.size()), lanesShown);
    // Today and the titles are looked up only for the bars shown: the device's zone is
    // read for them.
    std::optional<TitleMemo> titles;
    QDate today;
    for (int k = 0; k < placed.size(); ++k) {
        Bar& bar = placed[k];
        // With more lanes than shown, the last lane shown counts what it cannot show.
        if (crowded && bar.lane >= lanesShown - 1) {
            for (int day = bar.firstDay; day <= bar.lastDay; ++day)
                hiddenOn[day].append(bar.todo);
            continue;
        }
        if (!titles) {
            titles.emplace();
            today = Tavix::Clock::currentDate();
        }
        // The index fits both lists, because placed has one bar for each span in the same order.
        const TaskSpan& span = m_spans.at(k);
        // A task without dates shows its words alone.
        const QString title = titles->titleOf(span.todo);
        const QString dateText = span.todo->readableDate();
        bar.title = BandTitle::of(title, dateText, span.undated ? QDate() : span.startDay(),
                                  span.undated ? QDate() : span.endDay(), today);
        bar.words = BandTitle::words(title, dateText);
        m_bars.append(bar);
    }
    // Counts are made for each day, so a hidden task lasting three days is counted on all three.
    for (int day = 0; day < m_dayCount; ++day) {
        if (hiddenOn.at(day).isEmpty())
            continue;
        Bar more;
        more.firstDay = more.lastDay = day;
        more.lane = lanesShown - 1;
        more.hidden = hiddenOn.at(day);
        more.hiddenCount = more.hidden.size();
        m_bars.append(more);
    }
    const int height = m_lanes == 0 ? 0 : m_lanes * laneHeight() + 2;
    if (height != this->height()) {
        // Resized before the signal, so a listener that asks for the height gets the new one.
        setFixedHeight(height);
        emit heightChanged(height);
    }
    setVisible(height > 0);
    // A bar shows its place, its words and its count.
    const auto sameLook = [](const Bar& a, const Bar& b) {
        // The task pointer is left out, as it does not show; m_bars is replaced in any case, so
        // taps report the new tasks.
        return a.firstDay == b.firstDay && a.lastDay == b.lastDay && a.lane == b.lane && a.hiddenCount == b.hiddenCount
               && a.title == b.title && a.words == b.words;
    };
    if (before.size() != m_bars.size() || !std::equal(before.cbegin(), before.cend(), m_bars.cbegin(), sameLook))
        update();
}

QRect AllDayBand::barRect(const Bar& bar) const
{
    // Kept as a fraction so that rounding does not add up across the days. At 700 pixels and seven
    // days, a bar over days 1 and 2 runs from 101 to 298, leaving a gap to its neighbours.
    const double dayWidth = width() / double(m_dayCount);
    const int left = int(bar.firstDay * dayWidth) + 1;
    const int right = int((bar.lastDay + 1) * dayWidth) - 2;
    return QRect(left, 1 + bar.lane * laneHeight(), right - left + 1, laneHeight() - 2);
}

// The pointer leads into m_bars and is valid only until placeBars() runs again.
const AllDayBand::Bar* AllDayBand::barAt(const QPoint& point) const
{
    for (const Bar& bar : m_bars) {
        if (barRect(bar).contains(point))
            return &bar;
    }
    return nullptr;
}

QDate AllDayBand::dayAt(const QPoint& point) const
{
    // At 700 pixels and seven days, x = 350 gives day 3. The bounds keep a release beside the band
    // on its first or last day, and qMax avoids a division by zero.
    const int day = qBound(0, int(point.x() * m_dayCount / qMax(1, width())), m_dayCount - 1);
    return m_first.addDays(day);
}

void AllDayBand::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = Window::cursorPos();
    m_tapPending = true;
    // Ignored so that Qt passes the press on to the parent widget as well.
    event->ignore();
}

void AllDayBand::mouseMoveEvent(QMouseEvent* event)
{
    // Cancels the tap for good, even if the pointer comes back. A move of 20 and 9 adds up to 29
    // and still counts; 20 and 10 does not.
    if ((Window::cursorPos() - m_pressPoint).manhattanLength() > TapDistance)
        m_tapPending = false;
    event->ignore();
}

void AllDayBand::mouseReleaseEvent(QMouseEvent* event)
{
    // Measured again, because the release may lie further off than the last move seen.
    const bool tap = m_tapPending && (Window::cursorPos() - m_pressPoint).manhattanLength() <= TapDistance;
    m_tapPending = false;
    if (!tap) {
        event->ignore();
        return;
    }
    const Bar* bar = barAt(event->pos());
    // The day is the one under the pointer, not the bar's first. Beside the bars the task is null
    // and the list empty.
    emit tapped(bar ? bar->todo : nullptr, dayAt(event->pos()), bar ? bar->hidden : QList<Tavix::Todo*>());
    event->accept();
}

void AllDayBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(22, 29, 40));
    const QFont font = barFont();
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font);
    for (const Bar& bar : qAsConst(m_bars)) {
        const QRect box = barRect(bar);
        TodoWidget::drawBox(painter, box);
        painter.setPen(Qt::black);
        const QRect textRect = box.adjusted(4, 0, -3, 0);
        if (bar.hiddenCount > 0) {
            painter.setFont(bold);
            painter.drawText(textRect, Qt::AlignCenter, QStringLiteral("+%1").arg(bar.hiddenCount));
            continue;
        }
        painter.setFont(font);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownText(bar, textRect.width()));
    }
}

// Prefers the full title, then the words alone, and shortens only what is left: in 80 pixels, a
// title of 120 gives way to words of 60, shown whole. Without words the title itself is shortened.
QString AllDayBand::shownText(const Bar& bar, int width)
{
    const QFontMetrics metrics(barFont());
    if (metrics.horizontalAdvance(bar.title) <= width || bar.words.isEmpty())
        return metrics.elidedText(bar.title, Qt::ElideRight, width);
    return metrics.elidedText(bar.words, Qt::ElideRight, width);
}
