/*
 * Draws a home tile whose three text lines share one font size. Tasks, plain texts and counts are
 * written to the lines by different methods, but each write ends in fitLines(), which asks every
 * line for the size that fits it and gives the smallest answer to all. The same fit runs again
 * when the tile paints and when the tile or a line is resized, because the answers depend on the
 * lines' current widths. For the calendar tile, three pool queries supply the numbers in place of
 * added tasks.
 */
#include "MenuPreview.h"

#include "Clock.h"
#include "Config.h"
#include "LocalDay.h"
#include "MenuPreviewLabel.h"
#include "Pool.h"
#include "Query.h"
#include "ScaledPixmap.h"
#include "TavixLog.h"
#include "Todo.h"
#include "WeekStart.h"

#include <QEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <climits>

struct MenuPreviewPrivate {
    // The tasks on the lines, and how many were added: a tile of every task shows three.
    QList<Tavix::Todo*> todos;
    int count = 0;
    ScaledPixmap texture;
    MenuPreviewLabel* lines[MenuPreview::LineCount] = {};
};

namespace {

const int Margin = 10;
// The counted part of a day: from 00:03 to 23:59.
const int DayStartOffsetSecs = 180;
// Added to the start of the day after the last one: midnight minus 60 seconds is 23:59 of the last
// day.
const int DayEndOffsetSecs = -60;

// From 00:03 of the first day to 23:59 of the last, as UTC instants. The bounds come from
// the local day starts, so a day whose midnight is skipped still has valid bounds.
QPair<QDateTime, QDateTime> countedDays(const QDate& first, const QDate& last)
{
    return {LocalDay::startOf(first).addSecs(DayStartOffsetSecs),
            LocalDay::startOf(last.addDays(1)).addSecs(DayEndOffsetSecs)};
}

int countUndoneTasks(Tavix::Pool* pool, const QPair<QDateTime, QDateTime>& window)
{
    Tavix::Query* query = pool->newQuery();
    query->active_from = window.first;
    query->active_to = window.second;
    query->is_done = 0;
    query->with_recurring = true;
    query->execute();
    // Read before deleteQuery(), because the results are reached through the query.
    const int count = query->results->size();
    pool->deleteQuery(query);
    return count;
}

} // namespace

MenuPreview::MenuPreview(QWidget* parent) : QAbstractButton(parent), d(new MenuPreviewPrivate)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(0);
    layout->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Minimum));
    for (auto& line : d->lines) {
        line = new MenuPreviewLabel(this);
        line->installEventFilter(this);
        layout->addWidget(line);
    }
    connect(this, &QAbstractButton::clicked, this, &MenuPreview::slotClicked);
}

MenuPreview::~MenuPreview() = default;

void MenuPreview::slotClicked()
{
    emit previewClicked();
}

void MenuPreview::setTexture(const QPixmap& texture)
{
    d->texture.set(texture, size());
}

void MenuPreview::setColor(const QColor& color)
{
    for (auto* line : d->lines) {
        line->color = color;
        line->update();
    }
}

void MenuPreview::setIcon(const QPixmap& icon)
{
    for (auto* line : d->lines)
        line->icon = icon;
}

void MenuPreview::clear()
{
    d->todos.clear();
    d->count = 0;
    for (auto* line : d->lines) {
        line->setText(QString());
        line->iconVisible = false;
        line->update();
    }
    fitLines();
}

void MenuPreview::addTodo(Tavix::Todo* todo)
{
    if (++d->count > LineCount)
        return;
    d->todos.append(todo);
    // Lines filled earlier are written again too, so the tasks held since clear() must still be
    // alive here; the tile does not own them.
    for (int i = 0; i < d->todos.size(); ++i) {
        MenuPreviewLabel* line = d->lines[i];
        // The label shortens the text once more. With 30 characters allowed here and 22 there, a
        // 40-character title ends up as its first 22 characters and "...".
        line->setText(todoDisplayText(d->todos.at(i), TodoTextLength));
        // Replaces a colour given by setColor(), so on task lines that colour lasts only until the
        // next task fills them.
        line->color = Qt::white;
        line->iconVisible = true;
        line->update();
    }
    fitLines();
}

QList<Tavix::Todo*> MenuPreview::todos() const
{
    return d->todos;
}

int MenuPreview::count() const
{
    return d->count;
}

void MenuPreview::setLineText(int index, const QString& text)
{
    if (MenuPreviewLabel* target = line(index)) {
        target->setText(text);
        showLine(target);
    }
}

void MenuPreview::setLineCount(int index, const QString& caption, int count)
{
    if (MenuPreviewLabel* target = line(index)) {
        target->setCount(caption, count);
        showLine(target);
    }
}

void MenuPreview::showLine(MenuPreviewLabel* line)
{
    line->iconVisible = true;
    line->update();
    fitLines();
}

void MenuPreview::updateCalendarCounts()
{
    const QDateTime now = Tavix::Clock::currentDateTime();
    tInfo() << qPrintable(QStringLiteral("Now is ") + now.toString(Qt::ISODate));
    const QDate today = now.date();
    // A week runs Monday to Sunday, or Sunday to Saturday: on a Sunday that week begins
    // today.
    const QDate weekStart = Tavix::WeekStart::firstDayOfWeek(today, Config::instance()->weekStartsWith);
    Tavix::Pool* pool = Tavix::Pool::instance();
    // The windows can overlap, so one task may count twice: with weeks from Monday, on a Wednesday
    // tomorrow also lies in this week, and on a Sunday it lies in next week. Days 0 to 6 from
    // weekStart form this week, days 7 to 13 the next.
    const int tomorrow = countUndoneTasks(pool, countedDays(today.addDays(1), today.addDays(1)));
    const int thisWeek = countUndoneTasks(pool, countedDays(weekStart, weekStart.addDays(6)));
    const int nextWeek = countUndoneTasks(pool, countedDays(weekStart.addDays(7), weekStart.addDays(13)));
    setLineCount(0, QStringLiteral("Tasks tomorrow: "), tomorrow);
    setLineCount(1, QStringLiteral("Tasks this week:  "), thisWeek);
    setLineCount(2, QStringLiteral("Tasks next week: "), nextWeek);
}

MenuPreviewLabel* MenuPreview::line(int index) const
{
    // An index outside 0 to 2 gives null, and setLineText() and setLineCount() then do nothing.
    return index >= 0 && index < LineCount ? d->lines[index] : nullptr;
}

// Fitting during a paint does not cause endless repaints: setPointSize() returns early when a line
// already has the size, so only a real change schedules another paint.
void MenuPreview::paintEvent(QPaintEvent*)
{
    // The tile paints before its lines: their size follows the widths they have now.
    fitLines();
    if (d->texture.isNull())
        return;
    QPainter painter(this);
    d->texture.draw(painter, rect());
}

void MenuPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    d->texture.rescale(size());
    fitLines();
}

bool MenuPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The layout may give the lines their widths after the tile's own resize.
    if (event->type() == QEvent::Resize && qobject_cast<MenuPreviewLabel*>(watched))
        fitLines();
    return QAbstractButton::eventFilter(watched, event);
}

void MenuPreview::fitLines()
{
    int size = INT_MAX;
    for (const MenuPreviewLabel* line : d->lines)
        size = qMin(size, line->fittingPointSize());
    for (MenuPreviewLabel* line : d->lines)
        line->setPointSize(size);
}

QString todoDisplayText(const Tavix::Todo* todo, int maxLength)
{
    const QString title = todo->readableFormatString();
    if (title.size() > maxLength)
        return title.left(maxLength - 1) + QStringLiteral(" ...");
    if (!title.isEmpty())
        return title;
    if (!todo->note.isEmpty())
        return todo->note;
    return QStringLiteral("no text");
}
