#include "CalendarWidget.h"

#include "CalendarContentPager.h"
#include "CalendarEntry.h"
#include "CalendarHeader.h"
#include "CalendarLeftSide.h"
#include "ChooserDialog.h"
#include "Clock.h"
#include "ContainerDrag.h"
#include "Config.h"
#include "DayWidget.h"
#include "HiddenTaskList.h"
#include "EventWatcher.h"
#include "GraphicsWindow.h"
#include "HelpOverlay.h"
#include "LogicalWindow.h"
#include "PopupManager.h"
#include "PickerLook.h"
#include "PopupWindow.h"
#include "SharedConstants.h"
#include "TimeChooser.h"
#include "TitleMemo.h"
#include "Todo.h"
#include "TodoPopupWindow.h"
#include "TodoWidget.h"
#include "Window.h"

#include <QAction>
#include <QDialog>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

const int LeftSideWidth = 75;
const int HelpAnimationDuration = 1000;
// A day opened on a tapped row shows this much of the column above it.
const int DayScrollMargin = 60;

const char* const MenuBarStyleSheet =
    "QMenuBar { background: transparent; color: white; }"
    "QMenuBar::item { background: transparent; color: white; padding: 6px 14px; }"
    "QMenuBar::item:selected { background: rgba(255, 255, 255, 40); }"
    "QMenu { background-color: #1f252f; color: #ebeef2; border: 1px solid #3a4352; }"
    "QMenu::item { padding: 8px 28px; }"
    "QMenu::item:selected { background-color: #34506e; }";

// What the opaque widgets within a widget paint over whole, in its coordinates: the parts
// of them in sight through every widget that holds them.
QRegion coveredByOpaqueWidgets(const QWidget* widget, const QPoint& offset = QPoint(), const QRect& clip = QRect())
{
    const QRect shown = clip.isNull() ? widget->rect() : clip;
    QRegion covered;
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden() || child->graphicsEffect() || !child->mask().isEmpty())
            continue;
        const QPoint at = offset + child->pos();
        const QRect inSight = QRect(at, child->size()) & shown;
        if (inSight.isEmpty())
            continue;
        if (child->testAttribute(Qt::WA_OpaquePaintEvent))
            covered += inSight;
        else
            covered += coveredByOpaqueWidgets(child, at, inSight);
    }
    return covered;
}

} // namespace

class CalendarWidget::Private
{
public:
    CalendarHeader* header = nullptr;
    CalendarContentPager* pager = nullptr;
    CalendarLeftSide* leftSide = nullptr;
    QVector<CalendarMode> modeHistory;
    QDateTime currentDateTime;
    // Where the day view opened from a week column scrolls to: the tapped row of the week.
    std::optional<int> dayScroll;
    int savedPosition = 0;
    bool historyLocked = false;
    QMenuBar* menuBar = nullptr;
    // Holds the bar's strip while the graphics view carries the bar above the content.
    QWidget* menuStrip = nullptr;
    QMenu* menu = nullptr;
    // The screen background scaled to the widget, made again when the size or the chosen
    // picture changes.
    QPixmap background;
    qint64 backgroundSource = 0;
};

CalendarWidget::CalendarWidget(QWidget* parent)
    : QWidget(parent)
    , d(new Private)
{
    setContentsMargins(0, 0, 0, 0);
    setObjectName(QStringLiteral("CalendarWidget"));
    d->pager = new CalendarContentPager(this);
    d->header = new CalendarHeader(this);
    d->leftSide = new CalendarLeftSide(this);
    d->leftSide->setFixedWidth(LeftSideWidth);

    connect(d->leftSide, &CalendarLeftSide::positionChanged, d->pager, &CalendarContentPager::changePos);
    connect(d->pager, &CalendarContentPager::moveDay, d->leftSide, &CalendarLeftSide::moveDay);
    connect(d->pager, &CalendarContentPager::dateTimeChanged, d->header, &CalendarHeader::setDateTime);
    connect(d->pager, &CalendarContentPager::dateTimeChanged, d->leftSide, &CalendarLeftSide::setDateTime);
    // The period in sight is the calendar's date, also after a swipe: a reload or a change
    // of mode starts from it.
    connect(d->pager, &CalendarContentPager::dateTimeChanged, this,
            [this](const QDateTime& shown) { d->currentDateTime = shown; });
    connect(d->pager, &CalendarContentPager::dateTimeChanged, EventWatcher::instance(),
            [] { EventWatcher::unblockInputEventsLater(); });
    connect(this, &CalendarWidget::modeChanged, this, &CalendarWidget::slotModeChanged);

    auto* grid = new QGridLayout(this);
    grid->addWidget(d->header, 0, 1);
    grid->addWidget(d->leftSide, 1, 0);
    grid->addWidget(d->pager, 1, 1);
    grid->setRowStretch(1, 100);
    grid->setRowStretch(0, 50);
    grid->setColumnStretch(1, 1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    setDateTime(Tavix::Clock::currentDateTime());
    d->modeHistory.append(MonthMode);
    setProperty("HelpOverlayQmlFile", helpPage(MonthMode));
}

CalendarWidget::~CalendarWidget()
{
    delete d;
}

void CalendarWidget::installAsCalendar()
{
    CalendarEntry::setMaker([](Window* parent) -> Window* { return new GraphicsWindow<CalendarWidget>(parent); });
}

QUrl CalendarWidget::helpPage(CalendarMode mode)
{
    switch (mode) {
    case DayMode:
        return QUrl(QStringLiteral("qrc:/guide/screens/calendar_day.qml"));
    case WeekMode:
        return QUrl(QStringLiteral("qrc:/guide/screens/calendar_week.qml"));
    case MonthMode:
        break;
    }
    return QUrl(QStringLiteral("qrc:/guide/screens/calendar.qml"));
}

CalendarHeader* CalendarWidget::header() const
{
    return d->header;
}

CalendarLeftSide* CalendarWidget::leftSide() const
{
    return d->leftSide;
}

CalendarContentPager* CalendarWidget::pager() const
{
    return d->pager;
}

CalendarMode CalendarWidget::currentMode() const
{
    return d->modeHistory.constLast();
}

QVector<CalendarMode> CalendarWidget::modeHistory() const
{
    return d->modeHistory;
}

QDateTime CalendarWidget::currentDateTime() const
{
    return d->currentDateTime;
}

void CalendarWidget::setDateTime(const QDateTime& dateTime)
{
    d->pager->setDateTime(dateTime);
    d->leftSide->setDateTime(dateTime);
    d->currentDateTime = dateTime;
}

void CalendarWidget::refreshViews()
{
    d->header->setMode(d->header->mode());
    d->pager->refreshPages();
}

void CalendarWidget::setMode(CalendarMode mode)
{
    setMode(mode, true);
}

void CalendarWidget::setMode(CalendarMode mode, bool clearHistory)
{
    const CalendarMode before = currentMode();
    if (!clearHistory) {
        d->modeHistory.append(mode);
        emit modeChanged();
        return;
    }
    // Showing the calendar's own window leaves the logical windows of the history; their
    // hide step (closeCurrentMode) does nothing while the history is locked.
    d->historyLocked = true;
    if (Window* own = Window::fromWidget(this))
        own->show();
    d->historyLocked = false;
    d->modeHistory.clear();
    d->modeHistory.append(mode);
    if (mode != before)
        emit modeChanged();
}

void CalendarWidget::dayMode()
{
    setMode(DayMode, true);
}

void CalendarWidget::weekMode()
{
    setMode(WeekMode, true);
}

void CalendarWidget::monthMode()
{
    setMode(MonthMode, true);
}

void CalendarWidget::today()
{
    setDateTime(Tavix::Clock::currentDateTime());
}

void CalendarWidget::reLoad()
{
    // The views of the mode stay on the period in sight, and so do the hours where the
    // user left them, whatever the reload does to the band of whole days above them.
    const bool scrolls = currentMode() != MonthMode;
    const int hours = d->pager->position() - d->pager->bandHeight();
    {
        const CalendarContentPager::Batch batch(d->pager);
        applyMode();
    }
    levelScale();
    if (scrolls)
        d->pager->changePosition(hours + d->pager->bandHeight());
}

void CalendarWidget::closeCurrentMode()
{
    if (d->historyLocked)
        return;
    if (d->modeHistory.size() < 2) {
        if (Window* own = Window::fromWidget(this))
            own->close();
        return;
    }
    d->modeHistory.removeLast();
    emit modeChanged();
}

void CalendarWidget::openDay()
{
    {
        const CalendarContentPager::Batch batch(d->pager);
        setMode(DayMode, false);
        d->pager->setDateTime(d->currentDateTime);
    }
    levelScale();
    if (d->dayScroll) {
        d->pager->changePosition(*d->dayScroll);
        d->dayScroll.reset();
    }
}

void CalendarWidget::openWeek()
{
    {
        const CalendarContentPager::Batch batch(d->pager);
        setMode(WeekMode, false);
        d->pager->setDateTime(d->currentDateTime);
    }
    levelScale();
}

void CalendarWidget::slotModeChanged()
{
    {
        const CalendarContentPager::Batch batch(d->pager);
        applyMode();
    }
    levelScale();
}

void CalendarWidget::applyMode()
{
    setDateTime(d->currentDateTime);
    const CalendarMode mode = currentMode();
    d->pager->setMode(mode);
    d->header->setMode(mode);
    d->leftSide->setMode(mode);
    d->header->setVisible(true);
    setProperty("HelpOverlayQmlFile", helpPage(mode));
}

void CalendarWidget::levelScale()
{
    // The page in sight has loaded its tasks: the new scale starts level with the hours in
    // sight, below a band of whole days where there is one.
    if (currentMode() != MonthMode)
        d->leftSide->moveDay(d->pager->position());
}

bool CalendarWidget::isCurrentScreen() const
{
    Window* own = Window::fromWidget(const_cast<CalendarWidget*>(this));
    Window* current = Window::currentWindow();
    return own && current && current->primaryWindow() == own;
}

void CalendarWidget::dayClickedGesture(DayWidget* day, QPoint pos)
{
    if (!day)
        return;
    const QString name = day->objectName();
    const bool cell = name == QLatin1String("DayWidget");
    const bool weekNumber = name == QLatin1String("DayWidget_fullweek");
    if (!cell && !weekNumber)
        return;
    if (!isCurrentScreen() || PopupManager::currentPopup() || day->kind() == DayWidget::HourScale)
        return;
    const QPoint local = day->mapFrom(this, pos);
    const CalendarMode mode = currentMode();

    if (day->kind() == DayWidget::DayColumn) {
        const TodoWidget* block = day->blockAt(local);
        if (block && block->todo()) {
            TodoPopupWindow::open(block->todo(), true, this, &CalendarWidget::reLoad);
            return;
        }
        // The day is open already: "+N" lists the tasks it stands for.
        if (block && block->hiddenCount() > 0) {
            chooseHiddenTask(block->hiddenTodos());
            return;
        }
    }
    if (cell && (mode == MonthMode || mode == WeekMode)) {
        if (day->kind() == DayWidget::WeekColumn) {
            // The day opens on what was tapped: the block's start, or the tapped hour.
            const TodoWidget* block = day->blockAt(local);
            const int row = block ? block->y() : local.y();
            d->dayScroll = qBound(ContainerDrag::Lowest, DayScrollMargin - row, 0);
        }
        openModeWindow(day->dateTime(), "openDay", "LogicalWindow: DayMode");
    } else if (cell && mode == DayMode && int(day->kind()) == int(mode)) {
        EventWatcher::blockInputEvents();
        PopupWindow* chooser = PopupWindow::instance();
        chooser->setForToday(false);
        QDateTime slot = day->dateTimeAt(local);
        slot = slot.addSecs(-(slot.time().minute() % 5) * 60);
        chooser->setSlotTime(slot);
        PopupManager::instance()->showPopup(chooser);
        connect(chooser, &PopupWindow::updateMainWindow, this, &CalendarWidget::reLoad, Qt::UniqueConnection);
    } else if (weekNumber) {
        openModeWindow(day->dateTime(), "openWeek", "LogicalWindow: WeekMode");
    }
}

void CalendarWidget::chooseHiddenTask(const QList<Tavix::Todo*>& tasks)
{
    auto* list = new HiddenTaskList(tasks, this);
    connect(list, &HiddenTaskList::chosen, this,
            [this](Tavix::Todo* chosen) { TodoPopupWindow::open(chosen, true, this, &CalendarWidget::reLoad); });
    // Under the frame and the window's bar, over the calendar.
    QWidget* top = window();
    list->popUp(mapToGlobal(QPoint(0, 0)), top->mapToGlobal(QPoint(0, top->height())).y());
}

void CalendarWidget::bandTapped(Tavix::Todo* todo, QDate day, QList<Tavix::Todo*> hidden)
{
    if (!isCurrentScreen() || PopupManager::currentPopup() || !day.isValid())
        return;
    const CalendarMode mode = currentMode();
    if (mode == WeekMode) {
        // As a tap on the day's column: the day opens, at its first hours.
        d->dayScroll = 0;
        openModeWindow(QDateTime(day, Tavix::Clock::currentDateTime().time(), Qt::LocalTime), "openDay",
                       "LogicalWindow: DayMode");
    } else if (mode == DayMode && todo) {
        TodoPopupWindow::open(todo, true, this, &CalendarWidget::reLoad);
    } else if (mode == DayMode && !hidden.isEmpty()) {
        // The day is open already: "+N" lists the tasks it stands for, as in the column.
        chooseHiddenTask(hidden);
    }
}

void CalendarWidget::openModeWindow(const QDateTime& dateTime, const char* showMethod, const char* name)
{
    EventWatcher::blockInputEvents();
    d->currentDateTime = dateTime;
    LogicalWindow* window = LogicalWindow::create(Window::currentWindow(), this, showMethod, this, "closeCurrentMode");
    window->setDeleteOnClose();
    window->setObjectName(QLatin1String(name));
    window->show();
}

void CalendarWidget::jumpToClicked()
{
    Window* own = Window::fromWidget(this);
    auto* dialog = new ChooserDialog(own ? own->topLevelWidget() : window(), tr("Jump to..."), true);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QDateTime chosen = dialog->chooser()->dateTime();
    delete dialog;
    activateWindow();
    if (accepted)
        setDateTime(chosen);
}

bool CalendarWidget::event(QEvent* event)
{
    // Presses are not grabbed here: the graphics view delivers the moves to the pressed
    // widget already, and a grab inside a proxy would keep the mouse from the scene.
    if (event->type() == QEvent::Polish && !d->menu)
        buildMenu();
    // A press that no view inside took still belongs to the calendar. Inside a graphics
    // view only a taken press makes the scene send the moves and the release that end a
    // swipe or a tap to the pressed day.
    if (event->type() == QEvent::MouseButtonPress) {
        QWidget::event(event);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool CalendarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The window moves the bar between itself and this page as the page comes and goes;
    // a window frame that shows the menu itself hides the bar.
    const QEvent::Type type = event->type();
    if (watched == d->menuBar && (type == QEvent::ParentChange || type == QEvent::ShowToParent
                                  || type == QEvent::HideToParent))
        QMetaObject::invokeMethod(this, [this] { keepMenuStrip(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

QMenuBar* CalendarWidget::windowMenuBar()
{
    if (d->menuBar)
        return d->menuBar;
    // The bar takes a strip of its own above the window's first row; a window whose
    // layout has one already keeps it.
    QWidget* top = window();
    QLayout* layout = top->layout();
    d->menuBar = layout ? qobject_cast<QMenuBar*>(layout->menuBar()) : nullptr;
    if (!d->menuBar) {
        d->menuBar = new QMenuBar(top);
        d->menuBar->setObjectName(QStringLiteral("menuBar"));
        d->menuBar->setGeometry(0, 0, 800, 19);
        if (layout)
            layout->setMenuBar(d->menuBar);
    }
    d->menuBar->setStyleSheet(QLatin1String(MenuBarStyleSheet));
    d->menuBar->installEventFilter(this);
    QMetaObject::invokeMethod(this, [this] { keepMenuStrip(); }, Qt::QueuedConnection);
    return d->menuBar;
}

void CalendarWidget::keepMenuStrip()
{
    QLayout* grid = layout();
    if (!d->menuBar || !grid)
        return;
    if (d->menuBar->parent() == this) {
        grid->setMenuBar(d->menuBar);
        if (d->menuStrip)
            d->menuStrip->hide();
        return;
    }
    // The window shows the bar over the content's top edge: keep its strip free while
    // the bar shows, and none when the bar is hidden (the frame's title holds the menu).
    if (d->menuBar->isHidden()) {
        grid->setMenuBar(nullptr);
        if (d->menuStrip)
            d->menuStrip->hide();
        grid->invalidate();
        return;
    }
    if (!d->menuStrip) {
        d->menuStrip = new QWidget(this);
        d->menuStrip->setObjectName(QStringLiteral("menuStrip"));
    }
    d->menuStrip->setFixedHeight(d->menuBar->sizeHint().height());
    d->menuStrip->show();
    // Setting a layout's menu bar lays nothing out again by itself.
    grid->setMenuBar(d->menuStrip);
    grid->invalidate();
}

void CalendarWidget::buildMenu()
{
    QMenuBar* bar = windowMenuBar();
    d->menu = new QMenu(bar);
    d->menu->setObjectName(QStringLiteral("calendarMenu"));
    d->menu->setTitle(tr("Calendar"));
    struct Entry {
        const char* name;
        QString text;
        void (CalendarWidget::*slot)();
    };
    const Entry entries[] = {
        {"actionMonth", tr("Month"), &CalendarWidget::monthMode},
        {"actionWeek", tr("Week"), &CalendarWidget::weekMode},
        {"actionDay", tr("Day"), &CalendarWidget::dayMode},
        {"actionDay", tr("Today"), &CalendarWidget::today},
        {"actionDay", tr("Jump to..."), &CalendarWidget::jumpToClicked},
    };
    for (const Entry& entry : entries) {
        auto* action = new QAction(entry.text, d->menu);
        action->setObjectName(QLatin1String(entry.name));
        connect(action, &QAction::triggered, this, entry.slot);
        d->menu->addAction(action);
    }
    bar->addAction(d->menu->menuAction());
    auto* help = new QAction(helpText, this);
    help->setObjectName(QStringLiteral("actionHelp"));
    bar->addAction(help);
    HelpOverlay* overlay = HelpOverlay::instance();
    connect(help, &QAction::triggered, overlay, &HelpOverlay::show);
    connect(overlay, &HelpOverlay::beginAnimation, this, &CalendarWidget::slotBeginHelpAnimation);
    connect(overlay, &HelpOverlay::helpClosed, this, &CalendarWidget::slotHelpClosed);
}

void CalendarWidget::showEvent(QShowEvent* event)
{
    windowMenuBar();
    QWidget::showEvent(event);
}

void CalendarWidget::paintEvent(QPaintEvent* event)
{
    const QPixmap source = Config::instance()->backgroundPixmap();
    if (d->background.size() != size() || d->backgroundSource != source.cacheKey()) {
        d->backgroundSource = source.cacheKey();
        d->background = source.isNull() ? QPixmap() : source.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // An opaque background covers the window whole: nothing needs filling before it. A
    // paint that finds the background no longer opaque fills what the window's own
    // background would have, as this paint came without it.
    const bool opaque = !d->background.isNull() && !d->background.hasAlphaChannel();
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque) {
        if (!opaque) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& rect : event->region())
                painter.fillRect(rect, palette().brush(QPalette::Window));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }
    if (d->background.isNull())
        return;
    // The background is copied only where no opaque widget (a day's column) paints over it.
    // Each part is copied clipped, as a whole picture: the painter copies its rows
    // straight, where a part taken out of the picture would be blended pixel by pixel.
    for (const QRect& rect : event->region() - coveredByOpaqueWidgets(this)) {
        painter.setClipRect(rect);
        painter.drawPixmap(0, 0, d->background);
    }
}

void CalendarWidget::animatePosition(int to)
{
    auto* animation = new QPropertyAnimation(d->pager, "position", this);
    animation->setDuration(HelpAnimationDuration);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CalendarWidget::slotBeginHelpAnimation()
{
    if (!isCurrentScreen() || currentMode() == MonthMode)
        return;
    d->savedPosition = d->pager->position();
    animatePosition(0);
}

void CalendarWidget::slotHelpClosed()
{
    if (!isCurrentScreen() || currentMode() == MonthMode)
        return;
    animatePosition(d->savedPosition);
}
