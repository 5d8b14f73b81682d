#include "HiddenTaskList.h"

#include "FingerClock.h"
#include "PickerLook.h"
#include "TitleMemo.h"
#include "Todo.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QItemSelectionModel>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>

namespace {

// The tasks' titles, read as their rows show. The list may be reloaded while it shows: a
// task gone by then shows nothing and cannot be chosen.
class HiddenTaskModel : public QAbstractListModel
{
public:
    HiddenTaskModel(const QList<Tavix::Todo*>& tasks, QObject* parent)
        : QAbstractListModel(parent)
    {
        m_tasks.reserve(tasks.size());
        for (Tavix::Todo* task : tasks)
            m_tasks.append(task);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_tasks.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_tasks.size())
            return QVariant();
        const Tavix::Todo* task = m_tasks.at(index.row());
        if (!task)
            return QString();
        const QString title = m_titles.titleOf(task);
        return title.isEmpty() ? task->note : title;
    }

    Tavix::Todo* task(int row) const { return m_tasks.value(row); }

private:
    QVector<QPointer<Tavix::Todo>> m_tasks;
    mutable TitleMemo m_titles;
};

} // namespace

HiddenTaskList::HiddenTaskList(const QList<Tavix::Todo*>& tasks, QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("hiddenTasksMenu"));
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_DeleteOnClose);
    PickerLook::applyTo(this);
    auto* model = new HiddenTaskModel(tasks, this);
    setModel(model);
    // A finger drags the rows as on every other list, and a flick glides on and slows
    // down as theirs do, up to the first or the last row and no further; a drag chooses
    // nothing. The list hands the finger's moves to its scroller itself: a gesture that
    // holds the press back and delivers it later would have the popup take it for a tap
    // outside and close, whatever the pace.
    m_scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = m_scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    m_scroller->setScrollerProperties(properties);
    m_fingerClock = new FingerClock(this);
    connect(this, &QListView::clicked, this, [this, model](const QModelIndex& index) {
        if (m_dragging)
            return;
        Tavix::Todo* task = model->task(index.row());
        close();
        if (task)
            emit chosen(task);
    });
}

void HiddenTaskList::popUp(const QPoint& topLeft, int bottom)
{
    ensurePolished();
    const int rows = model()->rowCount();
    const int row = rows == 0 ? PickerLook::RowHeight : qMax(PickerLook::RowHeight, sizeHintForRow(0));
    const int frame = 2 * frameWidth();
    // Whole rows, as many as fit between the point and the bottom; a list that reaches the
    // bottom and scrolls ends flush with it, so nothing of the calendar shows below.
    const int room = qMin(PickerLook::MaxHeight, bottom - topLeft.y());
    const int shown = qBound(1, rows, (room - frame) / row);
    const bool toBottom = rows > shown && room == bottom - topLeft.y();
    setGeometry(QRect(topLeft, QSize(PickerLook::Width, toBottom ? room : shown * row + frame)));
    show();
}

bool HiddenTaskList::event(QEvent* event)
{
    // Shown inside the frame's scene, the list hears a press beside it itself, which a
    // scroll area passes over; a popup closes on it, as it does as a window of its own.
    if (event->type() == QEvent::MouseButtonPress
        && !rect().contains(static_cast<QMouseEvent*>(event)->pos())) {
        // Closed once the scene has done with the press, which still speaks of the list.
        event->accept();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
    return QListView::event(event);
}

bool HiddenTaskList::viewportEvent(QEvent* event)
{
    // The scroller itself, made a child of the viewport, passes here while it is made.
    QScroller* scroller = m_scroller;
    if (!scroller)
        return QListView::viewportEvent(event);
    switch (event->type()) {
    case QEvent::Scroll: {
        // The scroller's frame has moved the rows as far as the finger went.
        const bool handled = QListView::viewportEvent(event);
        m_dragUnmoved = false;
        if (m_releaseHeld)
            QMetaObject::invokeMethod(this, &HiddenTaskList::handOverRelease, Qt::QueuedConnection);
        return handled;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The last drag ends before the next press begins.
        if (m_releaseHeld)
            handOverRelease();
        // A press on gliding rows stops them where they are, and is no tap on a row.
        const bool gliding = scroller->state() == QScroller::Scrolling;
        if (scroller->state() != QScroller::Inactive)
            scroller->stop();
        m_pressed = true;
        m_dragging = false;
        m_stoppedGlide = gliding;
        m_pressAt = mouse->pos();
        scroller->handleInput(QScroller::InputPress, mouse->pos(), m_fingerClock->press(mouse));
        if (gliding) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging && (mouse->pos() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // The row the finger lit on its press is not chosen: it goes dark again.
            m_dragging = true;
            selectionModel()->clearSelection();
        }
        scroller->handleInput(QScroller::InputMove, mouse->pos(), m_fingerClock->time(mouse));
        m_dragUnmoved = scroller->state() == QScroller::Dragging;
        // The rows move under the finger; nothing is selected or dragged out of the list.
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            break;
        m_pressed = false;
        // A quick finger leaves the rows gliding on.
        m_releaseAt = mouse->pos();
        m_releaseTime = m_fingerClock->time(mouse);
        if (m_dragUnmoved && scroller->state() == QScroller::Dragging) {
            // Held for the scroller's next frame; a drag back to where the rows stand
            // makes none, and is handed over a little later.
            m_releaseHeld = true;
            QTimer::singleShot(100, this, [this] {
                if (m_releaseHeld)
                    handOverRelease();
            });
        } else {
            scroller->handleInput(QScroller::InputRelease, m_releaseAt, m_releaseTime);
        }
        if (m_stoppedGlide) {
            // The view never heard the press that stopped the rows.
            m_stoppedGlide = false;
            m_dragging = false;
            event->accept();
            return true;
        }
        if (m_dragging) {
            // Lets the view end its press without a click, then forgets the drag.
            QListView::viewportEvent(event);
            m_dragging = false;
            event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void HiddenTaskList::handOverRelease()
{
    if (!m_releaseHeld)
        return;
    m_releaseHeld = false;
    if (m_scroller)
        m_scroller->handleInput(QScroller::InputRelease, m_releaseAt, m_releaseTime);
}
