#include "DayWidget.h"

#include "Clock.h"
#include "Config.h"
#include "LocalDay.h"
#include "ShadowedText.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "TextPicture.h"
#include "TitleMemo.h"
#include "TodoPlacement.h"
#include "TodoWidget.h"
#include "Window.h"
#include "ThemeFont.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QMap>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#include <optional>
#include <utility>

namespace {

// A press and release closer than this (Manhattan distance) is a tap.
const int TapDistance = 29;
// The 00:00 line of the scale and the height the scale does not divide into hours.
const int ScaleTop = 19;
const int ScaleSlack = 27;
const int MonthCellBars = 4;
const QSize DottedLineSize(32, 2);
const QSize BarSize(40, 6);
const char* const TapSlot = "dayClickedGesture(DayWidget*,QPoint)";

QFont deviceFont(int points, bool italic = false)
{
    QFont font = ThemeFont::font(points);
    font.setItalic(italic);
    return font;
}

// Today's local date. Every day of a page asks while it paints, and with TZ unset each
// conversion to local time reads the zone file again: the day is kept as an interval of
// instants and worked out anew only once "now" leaves it.
QDate today()
{
    static std::optional<LocalDay> day;
    if (!day || !day->contains(Tavix::Clock::currentDateTimeUtc()))
        day.emplace(Tavix::Clock::currentDate());
    return day->date();
}

// The day numbers of the month cells, laid out once.
const QStaticText& dayNumber(int day, const QFont& font)
{
    static QVector<QStaticText> numbers;
    if (numbers.isEmpty()) {
        for (int k = 0; k <= 31; ++k) {
            QStaticText number(QString::number(k));
            number.setTextFormat(Qt::PlainText);
            number.prepare(QTransform(), font);
            numbers.append(number);
        }
    }
    return numbers.at(qBound(0, day, 31));
}

// A background image scaled to a size, shared by the days of every page: the seven
// columns of a week, or the cells of a month, all show one picture of one size, and a
// view made anew (a mode opened, a popup closed) finds its pictures made already.
QPixmap scaledOnce(const QPixmap& image, const QSize& size)
{
    struct Scaled {
        qint64 from;
        QSize size;
        QPixmap picture;
    };
    // A page shows at most three pictures (a day, today, a day of another month) at two
    // sizes or so; older ones give way.
    static const int Kept = 12;
    // Kept to the end of the process: pictures must not outlive the application object.
    static auto& scaled = *new QVector<Scaled>;
    for (int k = 0; k < scaled.size(); ++k) {
        if (scaled.at(k).from == image.cacheKey() && scaled.at(k).size == size) {
            scaled.move(k, scaled.size() - 1);
            return scaled.constLast().picture;
        }
    }
    if (scaled.size() == Kept)
        scaled.removeFirst();
    scaled.append(Scaled{image.cacheKey(), size, image.scaled(size)});
    return scaled.constLast().picture;
}

// Whether a class has the slot that takes the taps on days. A view makes tens of days, each
// asking each of its ancestors: the answer is kept for each class.
bool takesTaps(const QMetaObject* type)
{
    static QHash<const QMetaObject*, bool> known;
    auto found = known.constFind(type);
    if (found == known.constEnd())
        found = known.insert(type, type->indexOfSlot(TapSlot) >= 0);
    return found.value();
}

bool isColumn(DayWidget::Kind kind)
{
    return kind == DayWidget::DayColumn || kind == DayWidget::WeekColumn;
}

bool isCell(DayWidget::Kind kind)
{
    return kind == DayWidget::MonthCell || kind == DayWidget::WeekNumberCell;
}

} // namespace

struct DayWidgetPrivate
{
    QList<QDate> days;
    // The tasks shown, in list order; a task's block, cut at the day's edges.
    QVector<TaskSpan> spans;
    QDate date;
    QGridLayout* layout = nullptr;
    QList<TodoWidget*> blocks;
    // Blocks of an earlier placing, made anew for the next one.
    QList<TodoWidget*> spare;
    // The columns of the last placing of any task and the spans they were worked out for:
    // the columns follow from the times alone (only these are compared, never the tasks),
    // and a page reloaded, swiped back to or shown again in its mode places the same times
    // again. The spans are shared with the list placed, not copied.
    QVector<TaskSpan> placedSpans;
    QVector<TodoPlacement::Column> placedColumns;
    // The list handed to the last columnsOf() was the one before it byte for byte: the same
    // tasks at the same times.
    bool sameSpans = false;
    // What the last placing of a list made of placedSpans at madeSize: its blocks, and the
    // tasks and place of each "+N" block. A list placed again as it was (a reload, a page
    // shown again, a mode back) takes these as they are: a crowded hour's tens of
    // thousands of tasks are not walked again. A list of no tasks leaves them, as it
    // leaves the columns.
    struct Block {
        Tavix::Todo* todo;
        int index;
        int count;
        QRect geometry;
    };
    QVector<Block> madeBlocks;
    QVector<QPair<QVector<Tavix::Todo*>, QRect>> madeChains;
    bool made = false;
    QSize madeSize;
    QList<QColor> colors;
    QPoint pressPoint;
    bool tapPending = false;
    DayWidget::Kind kind = DayWidget::DayColumn;
    int hoursShown = 24;
    int firstHour = 0;
    QPixmap monthDay;
    QPixmap monthToday;
    QPixmap monthInactiveDay;
    QPixmap weekRect;
    QPixmap weekRectToday;
    QPixmap dayRect;
    QPixmap dottedLine;
    QPixmap dotGradient;
    QPixmap alarmImage;
    QPixmap doneImage;
    // The background image scaled to the widget's size, made once per image and size: a
    // drag repaints many times a second.
    QPixmap scaledBackground;
    qint64 scaledFrom = 0;
    // The size the blocks were last placed at (none yet).
    QSize placedSize;
    // The day's tasks were placed (or found none) at least once.
    bool placed = false;
    // The grid the blocks were last placed over: its picture, size and day.
    qint64 placedGrid = 0;
    QDate placedDate;

    const QVector<TodoPlacement::Column>& columnsOf(const QVector<TaskSpan>& spans)
    {
        // A view out of sight holds no tasks: the columns of its last list stay for the
        // list it takes when its mode comes back, most often the same times.
        static const QVector<TodoPlacement::Column> none;
        sameSpans = false;
        if (spans.isEmpty())
            return none;
        bool same = placedSpans.size() == spans.size();
        sameSpans = same;
        // A list loaded again holds the same tasks at the same times, byte for byte most
        // often: one compare of the whole, and a compare of the times where it fails (an
        // occurrence of a series is made anew by each query).
        if (same && placedSpans.constData() != spans.constData()
            && std::memcmp(static_cast<const void*>(placedSpans.constData()),
                           static_cast<const void*>(spans.constData()), sizeof(TaskSpan) * size_t(spans.size())) != 0) {
            sameSpans = false;
            for (int i = 0; i < spans.size() && same; ++i) {
                const TaskSpan& span = spans.at(i);
                const TaskSpan& placed = placedSpans.at(i);
                same = placed.startMs == span.startMs && placed.endMs == span.endMs && placed.undated == span.undated;
            }
        }
        if (!same)
            placedColumns = TodoPlacement::columns(spans);
        placedSpans = spans;
        return placedColumns;
    }

    const QPixmap& background(const QPixmap& image, const QSize& size)
    {
        if (scaledFrom != image.cacheKey() || scaledBackground.size() != size) {
            scaledBackground = image.isNull() ? QPixmap() : scaledOnce(image, size);
            scaledFrom = image.cacheKey();
        }
        return scaledBackground;
    }
};

DayWidget::DayWidget(QWidget* parent, QList<QDate> days, DayWidget::Kind kind, int hoursShown, int firstHour,
                     QDate date)
    : CalendarItemInterface(parent)
    , d(new DayWidgetPrivate)
{
    d->days = days;
    d->kind = kind;
    d->hoursShown = hoursShown;
    d->firstHour = firstHour;
    d->date = date;
    ThemeEngine* theme = ThemeEngine::instance();
    d->monthDay = theme->pixmap(QStringLiteral("CalendarMonthViewDay"));
    d->monthToday = theme->pixmap(QStringLiteral("CalendarMonthViewToday"));
    d->monthInactiveDay = theme->pixmap(QStringLiteral("CalendarMonthViewInactiveDay"));
    d->weekRect = theme->pixmap(QStringLiteral("CalendarWeekViewRect"));
    d->weekRectToday = theme->pixmap(QStringLiteral("CalendarWeekViewRectToday"));
    d->dayRect = theme->pixmap(QStringLiteral("CalendarDayViewRect"));
    if (kind == MonthCell) {
        // Drawn at these sizes in every cell: scaled once.
        d->dottedLine = theme->pixmap(QStringLiteral("DottedLine")).scaled(DottedLineSize);
        d->dotGradient = theme->pixmap(QStringLiteral("CalendarDotGradient")).scaled(BarSize);
    }
    if (isColumn(kind)) {
        d->alarmImage = theme->pixmap(QStringLiteral("AlarmBell"));
        d->doneImage = theme->pixmap(QStringLiteral("CheckmarkSmall"));
    }

    setMinimumSize(40, 40);
    if (isCell(kind))
        setMaximumHeight(100);
    if (kind == HourScale) {
        const int width = QFontMetrics(deviceFont(16)).horizontalAdvance(QStringLiteral(" 24:00"));
        setMinimumWidth(width);
        setMaximumWidth(width);
    }
    if (isColumn(kind)) {
        setFixedHeight(1467);
        // An opaque grid covers the column whole: nothing behind it needs painting.
        const auto opaque = [](const QPixmap& image) { return !image.isNull() && !image.hasAlphaChannel(); };
        setAttribute(Qt::WA_OpaquePaintEvent, kind == DayColumn ? opaque(d->dayRect)
                                                                : opaque(d->weekRect) && opaque(d->weekRectToday));
    }

    d->layout = new QGridLayout;
    d->layout->setContentsMargins(2, 2, 2, 2);
    if (kind == WeekNumberCell) {
        setMinimumWidth(80);
        setObjectName(QStringLiteral("DayWidget_fullweek"));
    } else {
        setObjectName(QStringLiteral("DayWidget"));
    }
    if (isColumn(kind) || kind == HourScale) {
        for (int row = 0; row < hoursShown; ++row)
            d->layout->setRowStretch(row, 1);
        if (kind == HourScale)
            d->layout->setContentsMargins(2, 0, 0, 2);
    } else if (kind == MonthCell) {
        d->layout->setRowStretch(1, 1);
    }
    setLayout(d->layout);

    // Taps go to the calendar window that holds this day, through the event queue.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (takesTaps(ancestor->metaObject())) {
            qRegisterMetaType<DayWidget*>();
            connect(this, SIGNAL(dayClicked(DayWidget*,QPoint)), ancestor, SLOT(dayClickedGesture(DayWidget*,QPoint)),
                    Qt::QueuedConnection);
            break;
        }
    }
}

DayWidget::~DayWidget()
{
    qDeleteAll(d->blocks);
    qDeleteAll(d->spare);
}

DayWidget::Kind DayWidget::kind() const
{
    return d->kind;
}

QDate DayWidget::date() const
{
    return d->date;
}

QList<QDate> DayWidget::days() const
{
    return d->days;
}

QList<Tavix::Todo*> DayWidget::todos() const
{
    QList<Tavix::Todo*> todos;
    todos.reserve(d->spans.size());
    for (const TaskSpan& span : qAsConst(d->spans))
        todos.append(span.todo);
    return todos;
}

QList<TodoWidget*> DayWidget::blocks() const
{
    return d->blocks;
}

TodoWidget* DayWidget::blockAt(const QPoint& point) const
{
    // Blocks never overlap; the last one painted is the one on top all the same.
    for (int k = d->blocks.size() - 1; k >= 0; --k) {
        TodoWidget* block = d->blocks.at(k);
        if (!block->geometry().isEmpty() && block->geometry().contains(point))
            return block;
    }
    return nullptr;
}

QList<QColor> DayWidget::colors() const
{
    return d->colors;
}

double DayWidget::pixelsPerHour() const
{
    return (height() - ScaleSlack) / double(d->hoursShown);
}

int DayWidget::yForTime(const QDateTime& t) const
{
    return yForTimeOfDay(t.time());
}

int DayWidget::yForTimeOfDay(const QTime& time) const
{
    const double perHour = pixelsPerHour();
    return int((time.hour() - d->firstHour) * perHour + (perHour / 60) * time.minute() + ScaleTop);
}

QDateTime DayWidget::dateTimeAt(const QPoint& p) const
{
    if (isCell(d->kind))
        return QDateTime(d->date, QTime(0, 0), Qt::LocalTime);
    const int perHour = (height() - ScaleSlack) / qMax(1, d->hoursShown);
    const int offset = p.y() - ScaleTop;
    const int lastHour = qBound(0, d->hoursShown - 1, 23);
    if (perHour <= 0 || offset < 0)
        return QDateTime(d->date, QTime(0, 0), Qt::LocalTime);
    if (offset >= d->hoursShown * perHour)
        return QDateTime(d->date, QTime(lastHour, 59), Qt::LocalTime);
    const int hour = qMin(offset / perHour, lastHour);
    const int within = offset - perHour * hour;
    // Whole pixels per minute where the scale has them; finer scales count in fractions.
    const int minute = perHour >= 60 ? within / (perHour / 60) : int(within * 60.0 / perHour);
    return QDateTime(d->date, QTime(hour, qMin(minute, 59)), Qt::LocalTime);
}

QDateTime DayWidget::dateTime() const
{
    return QDateTime(d->date, Tavix::Clock::currentDateTime().time(), Qt::LocalTime);
}

void DayWidget::setDateTime(const QDateTime& dateTime)
{
    setDate(dateTime.date());
}

void DayWidget::setDate(const QDate& date)
{
    // The tasks of another day do not belong to the new one; the owner hands the new
    // day's tasks in next.
    if (date != d->date) {
        d->spans.clear();
    } else if (d->placed) {
        // The same day again (a reload, a refresh): its blocks stand as placed until the
        // owner hands its tasks in again.
        update();
        return;
    }
    d->date = date;
    update();
    placingTodos();
}

void DayWidget::next(int n)
{
    setDateTime(dateTime().addDays(n));
}

void DayWidget::previous(int n)
{
    setDateTime(dateTime().addDays(-n));
}

void DayWidget::setDays(QList<QDate> days)
{
    d->days = days;
    update();
}

void DayWidget::setTodoList(QList<Tavix::Todo*>* list)
{
    qint64 onlyDay = TaskSpan::NoTime;
    const QVector<TaskSpan> spans = TaskSpan::of(list, &onlyDay);
    setTodoSpans(spans, onlyDay);
}

void DayWidget::setTodoSpans(const QVector<TaskSpan>& spans, qint64 onlyDay)
{
    // Kept for the next list where no other list shares it.
    if (d->spans.isDetached())
        d->spans.clear();
    else
        d->spans = QVector<TaskSpan>();
    if (d->kind == MonthCell) {
        for (const TaskSpan& span : spans) {
            if (!span.touches(d->date, d->date))
                continue;
            d->spans.append(span);
            if (d->spans.size() == MonthCellBars)
                break;
        }
    } else if (onlyDay != TaskSpan::NoTime) {
        // A list of one day's blocks, each within the day: this day's whole, or none.
        if (d->date.isValid() && d->date.toJulianDay() == onlyDay)
            d->spans = spans;
    } else {
        // Whole days go to the band above the hours; a task with times has a block on each
        // day it touches, cut at the day's edges. A day without a date shows none.
        const qint64 from = d->date.isValid() ? TaskSpan::midnightOf(d->date) : TaskSpan::NoTime;
        const qint64 to = d->date.isValid() ? TaskSpan::midnightOf(d->date.addDays(1)) : TaskSpan::NoTime;
        // A crowded day takes tens of thousands of spans: a list of this day's tasks alone,
        // each within the day, is kept as it is after a quick look at each.
        const auto uncut = [from, to](const TaskSpan& span) { return span.hasWholeBlockOn(from, to); };
        if (std::all_of(spans.cbegin(), spans.cend(), uncut)) {
            d->spans = spans;
        } else {
            for (const TaskSpan& span : spans) {
                if (span.hasBlockOn(from, to))
                    d->spans.append(span.partOn(d->date));
            }
        }
    }
    placingTodos();
    // A column asks for the paint of what its placing changed alone.
    if (!isColumn(d->kind))
        update();
}

void DayWidget::newTodo(Tavix::Todo* todo)
{
    emit addNewTodo(todo);
    if (!todo)
        return;
    const QList<Tavix::Todo*> one{todo};
    d->spans.append(TaskSpan::of(&one).constFirst());
}

void DayWidget::placingTodos()
{
    d->placed = true;
    // What the part in sight of a column shows before the placing: a block's place and picture.
    const QRect visible = isColumn(d->kind) ? visibleRegion().boundingRect() : QRect();
    const auto shownIn = [&visible](const QList<TodoWidget*>& blocks, TitleMemo* titles) {
        QVector<QPair<QRect, qint64>> shown;
        for (const TodoWidget* block : blocks) {
            if (!block->geometry().intersects(visible))
                continue;
            const qint64 key = titles ? block->picture(*titles).cacheKey() : block->pictureKey();
            shown.append(qMakePair(block->geometry(), key));
        }
        return shown;
    };
    const QVector<QPair<QRect, qint64>> before = shownIn(d->blocks, nullptr);
    d->spare.append(d->blocks);
    d->blocks.clear();
    if (d->kind == MonthCell) {
        d->colors.clear();
        for (const TaskSpan& span : qAsConst(d->spans).mid(0, MonthCellBars))
            d->colors.append(span.todo->is_done ? QColor(0, 230, 0) : QColor(153, 188, 199));
    } else if (isColumn(d->kind)) {
        while (QLayoutItem* item = d->layout->takeAt(0))
            delete item;
        const QSize placedSize = d->placedSize;
        placeBlocks();
        const qint64 grid = columnImage().cacheKey();
        if (grid != d->placedGrid || d->date != d->placedDate || size() != placedSize || visible.isEmpty()) {
            d->placedGrid = grid;
            d->placedDate = d->date;
            update();
            return;
        }
        // A block is painted again where its place or picture changed, or where one was
        // never painted: a reload that places the same tasks as they were paints nothing.
        TitleMemo titles;
        const QVector<QPair<QRect, qint64>> after = shownIn(d->blocks, &titles);
        QRegion changed;
        for (const auto& block : before) {
            if (block.second == 0 || !after.contains(block))
                changed += block.first;
        }
        for (const auto& block : after) {
            if (block.second == 0 || !before.contains(block))
                changed += block.first;
        }
        if (!changed.isEmpty())
            update(changed);
        return;
    }
    update();
}

const QPixmap& DayWidget::columnImage() const
{
    return d->kind == DayColumn ? d->dayRect : d->date == today() ? d->weekRectToday : d->weekRect;
}

void DayWidget::placeBlocks()
{
    d->placedSize = size();
    const QVector<TodoPlacement::Column>& columns = d->columnsOf(d->spans);
    const int mode = int(d->kind);
    // A block of the last placing, else a new one; made anew by the caller.
    const auto reused = [this, mode]() {
        return d->spare.isEmpty() ? new TodoWidget(mode, nullptr, 1, 1) : d->spare.takeLast();
    };
    if (d->spans.isEmpty())
        return;
    if (d->made && d->sameSpans && d->madeSize == size()) {
        for (const DayWidgetPrivate::Block& made : qAsConst(d->madeBlocks)) {
            TodoWidget* block = reused();
            block->reset(mode, made.todo, made.index, made.count);
            block->setImages(d->alarmImage, d->doneImage);
            d->blocks.append(block);
            block->setGeometry(made.geometry);
        }
        for (const auto& chain : qAsConst(d->madeChains)) {
            TodoWidget* block = reused();
            block->reset(mode, chain.first);
            block->setGeometry(chain.second);
            d->blocks.append(block);
        }
        return;
    }
    d->madeBlocks.clear();
    d->madeChains.clear();
    d->made = true;
    d->madeSize = size();
    const double perHour = pixelsPerHour();
    const int lowest = TodoWidget::minimumHeight(mode);
    // Side by side, blocks keep a readable width: a chain of more overlaps than the column
    // holds shows the blocks that fit and one "+N" block for the rest.
    const int fitting = qMax(1, width() / TodoWidget::minimumWidth(mode));
    struct Hidden {
        QVector<Tavix::Todo*> todos;
        int top = INT_MAX;
        int bottom = 0;
        int width = 0;
    };
    QMap<int, Hidden> hidden;
    // The tasks of a crowded hour share their times: a block's rows are worked out once
    // for each start and end.
    std::optional<std::pair<qint64, qint64>> measured;
    int top = 0;
    int height = 0;
    // The "+N" block of the chain before, found again without a look-up.
    int moreGroup = -1;
    Hidden* more = nullptr;
    for (int i = 0; i < d->spans.size(); ++i) {
        const TaskSpan& span = d->spans.at(i);
        const TodoPlacement::Column column = columns.at(i);
        if (!measured || measured->first != span.startMs || measured->second != span.endMs) {
            const bool timed = span.startMs != TaskSpan::NoTime && span.endMs != TaskSpan::NoTime;
            const qint64 seconds = timed ? (span.endMs - span.startMs) / 1000 : 0;
            const double hours = seconds == 0 ? 1.0 : seconds / 3600.0;
            top = yForTimeOfDay(span.startTimeOfDay());
            // A task of two minutes or less still gets a block a line high.
            height = qMax(lowest, int(hours * perHour) - 2);
            measured.emplace(span.startMs, span.endMs);
        }
        const int count = qMin(column.count, fitting);
        const int width = this->width() / count;
        if (column.count > fitting && column.index >= fitting) {
            if (!more || moreGroup != column.group) {
                more = &hidden[column.group];
                moreGroup = column.group;
            }
            more->top = qMin(more->top, top);
            more->bottom = qMax(more->bottom, top + height);
            more->width = width;
            // The tasks that follow at the same times in the same chain only add to the
            // count: a crowded hour's thousands are found by comparing times alone.
            int run = i + 1;
            while (run < d->spans.size() && d->spans.at(run).startMs == span.startMs
                   && d->spans.at(run).endMs == span.endMs && columns.at(run).group == moreGroup
                   && columns.at(run).index >= fitting)
                ++run;
            const int held = more->todos.size();
            more->todos.resize(held + run - i);
            Tavix::Todo** out = more->todos.data() + held;
            for (const TaskSpan* in = d->spans.constData() + i; i < run; ++i)
                *out++ = (in++)->todo;
            --i;
            continue;
        }
        TodoWidget* block = reused();
        block->reset(mode, span.todo, column.index, count);
        block->setImages(d->alarmImage, d->doneImage);
        d->blocks.append(block);
        const QRect geometry(width * (column.index - 1), top, qMax(0, width), height);
        block->setGeometry(geometry);
        d->madeBlocks.append({span.todo, column.index, count, geometry});
    }
    for (const Hidden& chain : qAsConst(hidden)) {
        TodoWidget* block = reused();
        block->reset(mode, chain.todos);
        const QRect geometry(chain.width * (fitting - 1), chain.top, chain.width, chain.bottom - chain.top);
        block->setGeometry(geometry);
        d->blocks.append(block);
        d->madeChains.append(qMakePair(chain.todos, geometry));
    }
}

int DayWidget::shownWeekNumber(const QDate& date, bool weekStartsOnMonday)
{
    const QDate monday = !weekStartsOnMonday && date.dayOfWeek() == 7 ? date.addDays(1) : date;
    return monday.weekNumber();
}

void DayWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    d->pressPoint = Window::cursorPos();
    d->tapPending = true;
    event->ignore();
}

void DayWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if ((Window::cursorPos() - d->pressPoint).manhattanLength() > TapDistance)
        d->tapPending = false;
    event->ignore();
}

void DayWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (d->tapPending && (Window::cursorPos() - d->pressPoint).manhattanLength() <= TapDistance) {
        d->tapPending = false;
        emit dayClicked(this, d->pressPoint);
        event->accept();
        return;
    }
    d->tapPending = false;
    event->ignore();
}

void DayWidget::showEvent(QShowEvent* event)
{
    // A view loads its tasks before it first shows: its days are placed again only where
    // the layout gave them another size than they were placed at.
    if (size() != d->placedSize)
        placingTodos();
    QWidget::showEvent(event);
}

void DayWidget::changeEvent(QEvent* event)
{
    // Titles kept from earlier lists name days in the old language.
    if (event->type() == QEvent::LanguageChange)
        TitleMemo::forget();
    CalendarItemInterface::changeEvent(event);
}

void DayWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (d->kind) {
    case DayColumn:
    case WeekColumn: paintColumn(painter, event->rect()); break;
    case MonthCell: paintMonthCell(painter); break;
    case HourScale: paintHourScale(painter, event->rect()); break;
    case WeekNumberCell: paintWeekNumber(painter); break;
    }
}

void DayWidget::paintColumn(QPainter& painter, const QRect& area)
{
    paintGrid(painter, d->background(columnImage(), size()), area);
    // One look at the clock and the zone for the titles of every block.
    TitleMemo titles;
    for (const TodoWidget* block : qAsConst(d->blocks)) {
        if (block->geometry().intersects(area))
            block->paint(painter, titles);
    }
}

void DayWidget::paintGrid(QPainter& painter, const QPixmap& grid, const QRect& area)
{
    // Blocks are opaque: the grid is copied only where no block lies, so that no pixel of
    // a crowded hour (blocks and "+N" side by side, a pixel or two short of the column's
    // width) is painted twice. The area is cut into bands at the blocks' tops and bottoms;
    // within a band every block covers it whole or not at all, and the gaps between them
    // are the grid's. Bands with the same gaps are copied as one.
    QVarLengthArray<QRect, 64> boxes;
    QVarLengthArray<int, 128> edges;
    edges.append(area.top());
    edges.append(area.bottom() + 1);
    for (const TodoWidget* block : qAsConst(d->blocks)) {
        if (!block->todo() && block->hiddenCount() == 0)
            continue;
        const QRect box = block->geometry() & area;
        if (box.isEmpty())
            continue;
        boxes.append(box);
        edges.append(box.top());
        edges.append(box.bottom() + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // The gaps of the band being gathered (left and right ends, right exclusive) and its top.
    using Gaps = QVarLengthArray<QPair<int, int>, 16>;
    Gaps pending;
    int pendingTop = area.top();
    const auto flush = [&](int bottom) {
        for (const auto& gap : qAsConst(pending)) {
            const QRect strip(gap.first, pendingTop, gap.second - gap.first, bottom - pendingTop);
            painter.drawPixmap(strip, grid, strip);
        }
    };
    QVarLengthArray<QPair<int, int>, 32> covered;
    for (int k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges.at(k);
        const int bottom = edges.at(k + 1);
        covered.clear();
        for (const QRect& box : qAsConst(boxes)) {
            if (box.top() <= top && box.bottom() + 1 >= bottom)
                covered.append(qMakePair(box.left(), box.right() + 1));
        }
        std::sort(covered.begin(), covered.end());
        Gaps gaps;
        int x = area.left();
        for (const auto& span : qAsConst(covered)) {
            if (span.first > x)
                gaps.append(qMakePair(x, span.first));
            x = qMax(x, span.second);
        }
        if (x <= area.right())
            gaps.append(qMakePair(x, area.right() + 1));
        if (k > 0 && gaps.size() == pending.size() && std::equal(gaps.cbegin(), gaps.cend(), pending.cbegin()))
            continue;
        flush(top);
        pending = gaps;
        pendingTop = top;
    }
    flush(area.bottom() + 1);
}

void DayWidget::paintMonthCell(QPainter& painter)
{
    const QPixmap& background = d->date == today()          ? d->monthToday
                                : d->days.contains(d->date) ? d->monthDay
                                                            : d->monthInactiveDay;
    painter.drawPixmap(0, 0, d->background(background, size()));
    static const QFont numberFont = deviceFont(12);
    painter.setFont(numberFont);
    painter.setPen(Qt::white);
    // Right-aligned in the 25 pixels after the left margin.
    const QStaticText& number = dayNumber(d->date.day(), numberFont);
    painter.drawStaticText(QPointF(28 - number.size().width(), 1), number);
    painter.drawPixmap(3, 20, d->dottedLine);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < d->colors.size(); ++k) {
        const QRect bar(QPoint(3, 25 + 7 * k), BarSize);
        painter.fillRect(bar, d->colors.at(k));
        painter.drawPixmap(bar.topLeft(), d->dotGradient);
    }
}

void DayWidget::paintHourScale(QPainter& painter, const QRect& area)
{
    QFont font = deviceFont(16);
    font.setWeight(0);
    const int w = width();
    const int h = height();
    const int hours = d->hoursShown;
    const int first = d->firstHour;
    // Every scale of the calendar shows the same hours at the same size: one picture of
    // the labels serves the scale of each mode, made anew with the mode.
    static TextPicture& labels = *new TextPicture;
    const QString key = QStringLiteral("%1 %2 %3").arg(hours).arg(first).arg(font.key());
    labels.of(this, key, [&](QPainter& picture) {
        picture.setFont(font);
        const int px = (h - ScaleSlack) / hours;
        // The label rows share the height left by the scale's bottom margin.
        const double rowHeight = (h - 2) / double(hours);
        picture.setPen(Qt::white);
        for (int i = 0; i < hours; ++i) {
            const int top = int(i * rowHeight);
            if (i > 0)
                picture.drawLine(0, top, w, top);
            const QString label = QString::number(first + i) + QStringLiteral(":00");
            ShadowedText::draw(picture, QRect(QPoint(1, top + 2), QPoint(w, top + px + 1)),
                               QRect(QPoint(0, top), QPoint(w - 1, top + px - 1)), Qt::AlignRight, label);
        }
    });
    labels.paint(painter, area);
}

void DayWidget::paintWeekNumber(QPainter& painter)
{
    const int w = width();
    const int h = height();
    painter.setFont(deviceFont(16, true));
    ShadowedText::draw(painter, QRect(QPoint(11, 2), QPoint(w - 6, h - 1)), QRect(QPoint(10, 0), QPoint(w - 7, h - 1)),
                       Qt::AlignRight, tr("week "));
    const int q = h / 4;
    const QString number =
        QString::number(shownWeekNumber(d->date, Config::instance()->weekStartsWith)) + QLatin1Char(' ');
    // Six weeks in a month leave low cells: the number shrinks until it fits below the label.
    QFont numberFont = deviceFont(32, true);
    while (numberFont.pointSize() > 12 && QFontMetrics(numberFont).height() > h - q)
        numberFont.setPointSize(numberFont.pointSize() - 1);
    painter.setFont(numberFont);
    ShadowedText::draw(painter, QRect(QPoint(11, q + 2), QPoint(w - 6, h - 1)),
                       QRect(QPoint(10, q), QPoint(w - 7, h - 1)), Qt::AlignRight, number);
}
