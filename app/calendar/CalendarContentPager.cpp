#include "CalendarContentPager.h"

#include "CalendarContent.h"
#include "ContainerDrag.h"
#include "Clock.h"
#include "Pool.h"
#include "Window.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace {

const int Vertical = 2;
const int Horizontal = 1;
const int SnapDuration = 120;
// Posted from the paint of the page in sight, so delivered once that paint is done.
const QEvent::Type LoadNeighboursEvent = QEvent::Type(QEvent::User + 61);

} // namespace

class CalendarContentPager::Private
{
public:
    QList<CalendarContent*> pages;
    QWidget* container = nullptr;
    int orientation = 0;
    int currentIndex = 1;
    CalendarMode mode = MonthMode;
    QPoint pressOffset;
    QPoint containerPosAtPress;
    QPoint pressPos;
    // Open batches, and the pages whose load waits for their end or for a paint.
    int batches = 0;
    QList<CalendarContent*> pending;
    // The neighbours wait for the page in sight to paint (or for a press that may swipe);
    // their load is posted from that paint.
    bool neighboursWaiting = false;
    bool neighboursPosted = false;
    bool loadingNeighbours = false;
    // The neighbours' dates wait for the end of the open batches: a change of mode or date
    // moves them once, whatever steps it takes.
    bool neighboursUndated = false;

    CalendarContent* middle() const { return pages.at(1); }
};

CalendarContentPager::CalendarContentPager(QWidget* parent)
    : QWidget(parent)
    , d(new Private)
{
    d->container = new QWidget(this);
    d->container->setObjectName(QStringLiteral("[container widget for dayview]"));
    installEventFilter(this);
    const QDateTime now = Tavix::Clock::currentDateTime();
    for (int k = 0; k < 3; ++k) {
        auto* page = new CalendarContent(d->container, now);
        d->pages.append(page);
        if (k == 0)
            page->setDateTime(now.addMonths(-1));
        else if (k == 2)
            page->setDateTime(now.addMonths(1));
        // Only the page in sight moves the hours: a neighbour's own band (found by its load,
        // or let go of as it goes round) moves its hours within itself alone.
        connect(page, &CalendarContent::positionChanged, this, [this, page](int y) {
            if (page == d->middle())
                changePosition(y);
        });
        page->installEventFilter(this);
    }
    d->container->show();
    d->mode = MonthMode;
    layoutPages(Vertical);
}

CalendarContentPager::~CalendarContentPager()
{
    delete d;
}

QList<CalendarContent*> CalendarContentPager::pages() const
{
    return d->pages;
}

QWidget* CalendarContentPager::container() const
{
    return d->container;
}

CalendarMode CalendarContentPager::mode() const
{
    return d->mode;
}

QDateTime CalendarContentPager::dateTime() const
{
    return d->middle()->dateTime();
}

int CalendarContentPager::position() const
{
    return d->middle()->position();
}

int CalendarContentPager::bandHeight() const
{
    return d->middle()->bandHeight();
}

void CalendarContentPager::refreshPages()
{
    for (CalendarContent* page : qAsConst(d->pages))
        page->refresh();
}

void CalendarContentPager::layoutPages(int orientation)
{
    d->orientation = orientation;
    if (orientation == Vertical) {
        d->container->setFixedSize(width(), 3 * height() + 100);
        const int third = d->container->height() / 3;
        for (int k = 0; k < 3; ++k)
            d->pages.at(k)->move(0, k * third);
        d->container->move(0, -third);
    } else {
        d->container->setFixedSize(3 * width() + 100, height());
        const int third = d->container->width() / 3;
        for (int k = 0; k < 3; ++k)
            d->pages.at(k)->move(k * third, 0);
        d->container->move(-third, 0);
    }
}

void CalendarContentPager::resizeEvent(QResizeEvent* event)
{
    for (CalendarContent* page : qAsConst(d->pages))
        page->setFixedSize(size());
    layoutPages(d->orientation);
    QWidget::resizeEvent(event);
}

void CalendarContentPager::showEvent(QShowEvent* event)
{
    d->middle()->updateTitle();
    // Whoever changed the store reloaded the pages already (a popup's answer, the home's
    // tap): coming into sight again loads only pages that never loaded.
    for (CalendarContent* page : qAsConst(d->pages)) {
        if (!page->currentQuery() && !d->pending.contains(page))
            d->pending.append(page);
    }
    loadPending();
    QWidget::showEvent(event);
}

CalendarContentPager::Batch::Batch(CalendarContentPager* pager)
    : m_pager(pager)
{
    ++m_pager->d->batches;
}

CalendarContentPager::Batch::~Batch()
{
    if (--m_pager->d->batches > 0)
        return;
    if (m_pager->d->neighboursUndated)
        m_pager->dateNeighbours();
    m_pager->loadPending();
}

void CalendarContentPager::loadAll()
{
    for (CalendarContent* page : qAsConst(d->pages)) {
        if (!d->pending.contains(page))
            d->pending.append(page);
    }
    loadPending();
}

bool CalendarContentPager::isLoadPending() const
{
    return !d->pending.isEmpty();
}

void CalendarContentPager::loadPending()
{
    if (d->batches > 0 || d->pending.isEmpty())
        return;
    if (d->pending.removeOne(d->middle())) {
        takeMode(d->middle());
        d->middle()->loadTodos();
    }
    if (d->pending.isEmpty() || d->neighboursWaiting)
        return;
    // Also while hidden: a reload before the window shows (the home's tap) paints the page
    // in sight before the neighbours load. A page that loaded the same tasks again is
    // painted all the same.
    d->neighboursWaiting = true;
    d->middle()->update();
}

void CalendarContentPager::postNeighbours()
{
    if (!d->neighboursWaiting || d->neighboursPosted)
        return;
    d->neighboursPosted = true;
    QCoreApplication::postEvent(this, new QEvent(LoadNeighboursEvent));
}

void CalendarContentPager::loadNeighbours()
{
    d->neighboursWaiting = false;
    d->neighboursPosted = false;
    if (d->batches > 0)
        return;
    // A store that went meanwhile (the program ends) is not made again for a neighbour.
    if (!Tavix::Pool::exists()) {
        d->pending.clear();
        return;
    }
    const QList<CalendarContent*> waiting = d->pending;
    d->pending.clear();
    for (CalendarContent* page : waiting)
        takeMode(page);
    // A neighbour's tasks may change its band of whole days, and with it where its hours
    // may scroll: it takes the position of the page in sight, never gives its own.
    d->loadingNeighbours = true;
    for (CalendarContent* page : waiting)
        page->loadTodos();
    d->loadingNeighbours = false;
    placeNeighbours();
}

void CalendarContentPager::placeNeighbours()
{
    const int shown = d->middle()->position();
    if (shown == -1)
        return;
    // Each neighbour shows the hours the page in sight shows, below a band of whole days
    // of its own height, within the reach of a drag: a swipe keeps the hours in sight.
    const int hours = shown - bandHeight();
    for (CalendarContent* page : qAsConst(d->pages)) {
        if (page == d->middle())
            continue;
        const int band = page->bandHeight();
        page->changePos(qBound(int(ContainerDrag::Lowest), hours + band, band));
    }
}

bool CalendarContentPager::event(QEvent* event)
{
    if (event->type() == LoadNeighboursEvent) {
        loadNeighbours();
        return true;
    }
    return QWidget::event(event);
}

void CalendarContentPager::takeMode(CalendarContent* page)
{
    if (page->mode() == d->mode)
        return;
    // The new view takes its date from the view it replaces; the date is set again in the
    // mode's own steps.
    page->setMode(d->mode);
    const int index = d->pages.indexOf(page);
    if (index != 1)
        page->setDateTime(neighbourDate(index));
}

QDateTime CalendarContentPager::neighbourDate(int index) const
{
    const QDateTime m = d->middle()->dateTime();
    const int step = index < 1 ? -1 : 1;
    if (d->mode == MonthMode)
        return m.addMonths(step);
    return m.addDays(step * (d->mode == WeekMode ? 7 : 1));
}

void CalendarContentPager::setNeighbours()
{
    d->neighboursUndated = true;
    if (d->batches == 0)
        dateNeighbours();
}

void CalendarContentPager::dateNeighbours()
{
    d->neighboursUndated = false;
    for (const int index : {0, 2}) {
        CalendarContent* page = d->pages.at(index);
        // A neighbour that waits to take the new mode takes its date with it, as it loads.
        if (page->mode() != d->mode && d->pending.contains(page))
            continue;
        page->setDateTime(neighbourDate(index));
    }
}

void CalendarContentPager::setDateTime(QDateTime dateTime)
{
    const Batch batch(this);
    d->middle()->setDateTime(dateTime);
    setNeighbours();
    d->middle()->updateTitle();
    emit dateTimeChanged(d->middle()->dateTime());
    loadAll();
}

void CalendarContentPager::setMode(CalendarMode mode)
{
    const Batch batch(this);
    d->mode = mode;
    // Only the page in sight makes its view of the mode now; the neighbours make theirs
    // when they load, after the page in sight is painted (or at a press that may swipe).
    d->middle()->setMode(mode);
    setNeighbours();
    layoutPages(mode == MonthMode ? Vertical : Horizontal);
    emit modeChanged(mode);
    d->middle()->updateTitle();
    loadAll();
}

void CalendarContentPager::setTodoList(QList<Tavix::Todo*>* list)
{
    for (CalendarContent* page : qAsConst(d->pages))
        page->setTodoList(list);
}

void CalendarContentPager::changePosition(int y)
{
    if (d->loadingNeighbours)
        return;
    if (d->mode == DayMode || d->mode == WeekMode) {
        changePos(y);
        // The scale follows the hours of the page in sight, wherever its band of whole
        // days leaves them.
        const int shown = d->middle()->position();
        emit moveDay(shown >= ContainerDrag::Lowest ? shown : y);
        return;
    }
    emit moveDay(y);
}

void CalendarContentPager::changePos(int y)
{
    d->middle()->changePos(y);
    placeNeighbours();
}

bool CalendarContentPager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && d->neighboursWaiting && watched == d->middle())
        postNeighbours();
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // A swipe may bring a neighbour into sight: it is loaded before it moves.
            loadNeighbours();
            const QPoint mouse = Window::cursorPos();
            d->containerPosAtPress = d->container->pos();
            d->pressOffset = mouse - d->container->pos();
            d->pressPos = mouse;
            break;
        }
        case QEvent::MouseMove: {
            const QPoint mouse = Window::cursorPos();
            const QPoint moved = mouse - d->pressPos;
            if (d->mode != MonthMode && qAbs(moved.y()) >= qAbs(moved.x()))
                break;
            if (d->orientation == Vertical) {
                // The months page by a swipe either way: sideways counts as up and down.
                const int along = qAbs(moved.x()) > qAbs(moved.y()) ? moved.x() : moved.y();
                d->container->move(d->containerPosAtPress.x(), d->containerPosAtPress.y() + along);
            }
            else
                d->container->move(mouse.x() - d->pressOffset.x(), d->containerPosAtPress.y());
            emit positionChanged(mouse.y() - d->pressOffset.y());
            break;
        }
        case QEvent::MouseButtonRelease:
            snap();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarContentPager::snap()
{
    const bool vertical = d->orientation == Vertical;
    const int offset = vertical ? d->container->y() : d->container->x();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int k = 0; k < d->pages.size(); ++k) {
        const QPoint at = d->pages.at(k)->pos();
        const int distance = qAbs((vertical ? at.y() : at.x()) + offset);
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    d->currentIndex = best;
    const QPoint target = d->pages.at(best)->pos();
    QRect end = d->container->geometry();
    if (vertical)
        end.moveTop(-target.y());
    else
        end.moveLeft(-target.x());
    auto* animation = new QPropertyAnimation(d->container, "geometry", this);
    animation->setDuration(SnapDuration);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(d->container->geometry());
    animation->setEndValue(end);
    connect(animation, &QPropertyAnimation::finished, this, &CalendarContentPager::maybeLoadCalendar);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CalendarContentPager::maybeLoadCalendar()
{
    if (d->currentIndex == 0 || d->currentIndex == 2) {
        const bool back = d->currentIndex == 0;
        CalendarContent* moved = back ? d->pages.takeLast() : d->pages.takeFirst();
        if (back) {
            moved->previous(3);
            d->pages.prepend(moved);
        } else {
            moved->next(3);
            d->pages.append(moved);
        }
        d->currentIndex = 1;
        layoutPages(d->orientation);
        d->middle()->updateTitle();
        if (!d->pending.contains(moved))
            d->pending.append(moved);
        loadPending();
        // The scale stands level with the hours of the page now in sight, below its band.
        const int shown = d->middle()->position();
        if (shown != -1)
            emit moveDay(shown);
    }
    emit dateTimeChanged(d->middle()->dateTime());
}
