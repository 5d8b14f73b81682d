#include "HiddenTaskList.h"

#include "PickerLook.h"
#include "TitleMemo.h"
#include "Todo.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>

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
    // A finger drags the rows as on every other list; a drag chooses nothing.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    connect(this, &QListView::clicked, this, [this, model](const QModelIndex& index) {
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
