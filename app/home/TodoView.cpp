#include "TodoView.h"

#include "ui_TodoView.h"

#include "Clock.h"
#include "Config.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "HelpOverlay.h"
#include "LocalDay.h"
#include "NewTaskDates.h"
#include "Pool.h"
#include "Query.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "TaskCleanup.h"
#include "TaskEditorEntry.h"
#include "TavixLog.h"
#include "Todo.h"
#include "TodoItemViewDelegate.h"
#include "TodoListView.h"
#include "TodoModel.h"
#include "TodoPopupWindow.h"
#include "Window.h"
#include "PickerLook.h"
#include "ThemeFont.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>

Q_DECLARE_METATYPE(QAbstractScrollArea*)

namespace {

const int ModelRows = 10;
const int DelayedDeleteMs = 500;
const int HintPointSize = 32;
const char* const GuidePage = "qrc:/guide/screens/something_to_do2.qml";

// The edit strips: after construction, without background, landscape and portrait.
const QPair<int, int> FirstStrip(720, 795);
const QPair<int, int> PlainStrip(380, 480);
const QPair<int, int> LandscapeStrip(720, 800);
const QPair<int, int> PortraitStrip(430, 480);

// The menu bar over the dark background, its entries side by side; what a narrow
// screen cannot hold is behind the bar's extension button.
const char* const MenuBarStyleSheet =
    "QMenuBar { background: transparent; color: white; font-size: 11px; }"
    "QMenuBar::item { background: transparent; color: white; padding: 6px 4px; }"
    "QMenuBar::item:selected { background: rgba(255, 255, 255, 40); }"
    "QMenuBar QToolButton { background: rgba(255, 255, 255, 40); border: none; border-radius: 4px;"
    " min-width: 18px; }"
    "QMenu { background-color: #1f252f; color: #ebeef2; border: 1px solid #3a4352; }"
    "QMenu::item { padding: 8px 28px; }"
    "QMenu::item:selected { background-color: #34506e; }";

const char* const SortEntryTexts[] = {
    QT_TRANSLATE_NOOP("TodoView", "Sort by: creation (desc)"), QT_TRANSLATE_NOOP("TodoView", "Sort by: creation (asc)"),
    QT_TRANSLATE_NOOP("TodoView", "Sort by: start (desc)"),    QT_TRANSLATE_NOOP("TodoView", "Sort by: start (asc)"),
    QT_TRANSLATE_NOOP("TodoView", "Sort by: abc (desc)"),      QT_TRANSLATE_NOOP("TodoView", "Sort by: abc (asc)")};
const int SortTypeCount = 6;

const int PageSizes[] = {10, 25, 50};

// The clean-up rules, by dialog row.
enum CleanupRule { DoneTasks, ExpiredTasks, ExpiredDoneTasks, TasksInView, TasksInDatabase, CleanupRuleCount };

const char* const CleanupConfirmations[] = {
    QT_TRANSLATE_NOOP("TodoView", "This will delete all your done tasks in the current view.\nDo you want to continue?"),
    QT_TRANSLATE_NOOP("TodoView",
                      "This will delete all your expired tasks in the current view.Expired tasks are the ones whose "
                      "end date is already passed.\nDo you want to continue?"),
    QT_TRANSLATE_NOOP("TodoView",
                      "This will delete every task in the current view which is both done and expired.Expired tasks "
                      "are the ones whose end date is already passed.\nDo you want to continue?"),
    QT_TRANSLATE_NOOP("TodoView", "This will delete every task in the current view. \nDo you want to continue?"),
    QT_TRANSLATE_NOOP("TodoView", "This will delete all of your tasks. \nDo you want to continue?")};

// The done flag a query asks for when both the display filter and a rule ask for one
// (-1 any): contradicting wishes select nothing.
int combinedDoneFilter(int display, int rule)
{
    if (display == -1)
        return rule;
    if (rule == -1 || rule == display)
        return display;
    return 2;
}

// The start range of a Today list: today 00:00 to 23:59:00, both included.
void limitToToday(Tavix::Query* query)
{
    const LocalDay today(Tavix::Clock::currentDate());
    query->start_from = today.start();
    query->start_to = today.end().addSecs(-60);
}

} // namespace

struct TodoViewPrivate {
    TodoModel* model = nullptr;
    Todo* pendingDelete = nullptr;
    int kind = TodoViewDataset::Things;
    QPair<int, int> editStrip = FirstStrip;
    bool notDoneOnly = false;
    bool doneOnly = false;
    int currentPage = 0;
    int lastPage = 0;
    QAction* nextAction = nullptr;
    QAction* previousAction = nullptr;
    QAction* cleanupAction = nullptr;
    QAction* displayAction = nullptr;
    QAction* sortAction = nullptr;
    QAction* pageSizeAction = nullptr;
    bool noTasks = false;
    bool noBackground = false;
    bool pickAPageHint = false;
    bool menuBuilt = false;
    QPointer<Tavix::Query> query;
    // Whether the query is the list's own (made for its kind) rather than a giver's.
    bool ownQuery = false;
    // The number of the run in progress: a finish counts only when it carries it.
    int run = 0;
    bool running = false;
    // The list-window x of the release that made the last tap.
    int tapX = -1;
    // The background picture stretched over the window, made again when either changes.
    QPixmap background;
    qint64 backgroundSource = 0;
    // The text over the list at the last paint of the window.
    QString paintedHint;

    const QPixmap& backgroundFor(const QSize& size)
    {
        const QPixmap source = Config::instance()->backgroundPixmap();
        if (background.size() != size || backgroundSource != source.cacheKey()) {
            backgroundSource = source.cacheKey();
            background = source.isNull() || source.size() == size
                ? source
                : source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        return background;
    }

    int doneFilter() const { return notDoneOnly ? 0 : (doneOnly ? 1 : -1); }
};

TodoView::TodoView(QWidget* parent, bool noBackground)
    : QWidget(parent)
    , ui(new Ui::TodoView)
    , d(new TodoViewPrivate)
{
    setObjectName(QStringLiteral("TodoView"));
    d->noBackground = noBackground;

    ui->setupUi(this);
    todoListView = ui->todoListView;
    todoListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    todoListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(todoListView, &TodoListView::todoClicked, this, &TodoView::todoClicked);
    connect(todoListView, &TodoListView::todoClicked, this, &TodoView::todoClickedSlot);

    d->model = new TodoModel(ModelRows, 1, todoListView);

    installEventFilter(this);
    todoListView->installEventFilter(this);
    todoListView->viewport()->installEventFilter(this);

    d->editStrip = noBackground ? PlainStrip : FirstStrip;

    d->sortAction = new QAction(tr("Sort by:"), this);
    d->sortAction->setObjectName(QStringLiteral("actionSort"));
}

TodoView::~TodoView()
{
    // The last query stays with the pool, which frees it; a run still going on is
    // waited for there. Only the notice of that run must not reach this object.
    if (d->query)
        disconnect(d->query.data(), nullptr, this, nullptr);
}

// --- Kinds and queries --------------------------------------------------------------

void TodoView::setDataset(int dataset)
{
    d->kind = dataset;
    switch (dataset) {
    case TodoViewDataset::Things: setObjectName(QStringLiteral("TodoView THINGS")); break;
    case TodoViewDataset::Today: setObjectName(QStringLiteral("TodoView TODAY")); break;
    case TodoViewDataset::NextActions: setObjectName(QStringLiteral("TodoView NEXT ACTIONS")); break;
    case TodoViewDataset::Asap: setObjectName(QStringLiteral("TodoView ASAP")); break;
    case TodoViewDataset::Projects: setObjectName(QStringLiteral("TodoView PROJECTS")); break;
    case TodoViewDataset::Custom: setObjectName(QStringLiteral("TodoView CUSTOM")); break;
    default: break;
    }
    getTodos();
}

int TodoView::dataset() const
{
    return d->kind;
}

void TodoView::setQuery(Tavix::Query* query)
{
    if (!query) {
        d->pickAPageHint = true;
        d->kind = TodoViewDataset::Custom;
        d->noBackground = true;
        update();
        return;
    }
    d->pickAPageHint = false;
    freeOwnQuery();
    d->kind = TodoViewDataset::Custom;
    setObjectName(QStringLiteral("TodoView CUSTOM"));
    d->query = query;
    d->ownQuery = false;
    getTodos();
}

Tavix::Query* TodoView::query() const
{
    return d->query;
}

int TodoView::currentPage() const
{
    return d->currentPage;
}

int TodoView::lastPage() const
{
    return d->lastPage;
}

QString TodoView::hintText() const
{
    if (d->pickAPageHint)
        return tr("Pick a page from the side menu.");
    if (d->noTasks)
        return tr("No tasks to show.");
    return QString();
}

bool TodoView::paintsBackground() const
{
    return !d->noBackground;
}

QPair<int, int> TodoView::editStrip() const
{
    return d->editStrip;
}

void TodoView::freeOwnQuery()
{
    if (!d->query)
        return;
    disconnect(d->query.data(), nullptr, this, nullptr);
    // Freeing a running query waits for its run to end.
    if (d->ownQuery && Tavix::Pool::exists())
        Tavix::Pool::instance()->deleteQuery(d->query);
    d->query = nullptr;
    d->ownQuery = false;
}

void TodoView::getTodos()
{
    d->pickAPageHint = false;
    if (d->kind != TodoViewDataset::Custom) {
        if (!Tavix::Pool::exists())
            return;
        freeOwnQuery();
        Tavix::Query* query = Tavix::Pool::instance()->newQuery();
        d->query = query;
        d->ownQuery = true;
        Config* config = Config::instance();
        query->sort_order = config->taskListSortBy;
        updateSortButtonText(Tavix::SortType::Value(config->taskListSortBy));
        query->batch_size = config->listBatchSize;
        query->is_done = d->doneFilter();
        if (d->kind == TodoViewDataset::Today)
            limitToToday(query);
    }
    startRun();
}

void TodoView::watchQuery(Tavix::Query* query)
{
    // A freed query's address can come back for a new one, so a finish is told apart by
    // the number of its run, not by its sender.
    disconnect(query, &Tavix::Query::queryFinished, this, nullptr);
    const int run = ++d->run;
    connect(query, &Tavix::Query::queryFinished, this, [this, run]() {
        if (run != d->run)
            return;
        d->running = false;
        queryFinishedCb();
    });
}

void TodoView::startRun()
{
    if (!d->query)
        return;
    watchQuery(d->query);
    d->running = true;
    d->query->executeInBackground();
}

void TodoView::queryFinishedCb()
{
    if (!d->query || d->running)
        return;
    const int batches = d->query->batch_count;
    d->lastPage = batches > 0 ? batches - 1 : 0;
    // A refresh with fewer tasks shows the last page that is left.
    d->currentPage = qMin(d->currentPage, d->lastPage);
    showBatch();
}

void TodoView::showBatch()
{
    QList<Todo*> batch;
    {
        Tavix::StoreLocker locker;
        batch = d->query->batch(d->currentPage);
        d->noTasks = batch.isEmpty();
        d->model->setTodos(&batch);
    }
    todoListView->restoreHighlight();
    renewTitle();
    todoListView->setModel(d->model);
    // The rows are laid out now, so that one paint shows the page at once and no late
    // layout asks for another: the whole window only when the text over it changed.
    todoListView->doItemsLayout();
    if (hintText() != d->paintedHint)
        repaint();
    else
        todoListView->viewport()->repaint();
    emit pageShown();
}

void TodoView::renewTitle()
{
    // Only the list's own page suffix goes; brackets of the title itself stay.
    static const QRegularExpression pageSuffix(QStringLiteral("  \\([0-9]+-[0-9]+\\)$"));
    QString title = windowTitle();
    title.remove(pageSuffix);
    const int size = Config::instance()->listBatchSize;
    title += QStringLiteral("  (%1-%2)").arg(d->currentPage * size).arg((d->currentPage + 1) * size);
    setWindowTitle(title);
}

void TodoView::nextBatch()
{
    if (!d->query || d->running || d->currentPage >= d->lastPage)
        return;
    ++d->currentPage;
    showBatch();
}

void TodoView::previousBatch()
{
    if (!d->query || d->running || d->currentPage < 1)
        return;
    --d->currentPage;
    showBatch();
}

// --- Events -------------------------------------------------------------------------

bool TodoView::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !d->menuBuilt)
        buildMenu();
    return QWidget::event(event);
}

bool TodoView::eventFilter(QObject* watched, QEvent* event)
{
    // The release that ends a tap arrives here before the list view reports the tap.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (widget)
            d->tapX = widget == this ? mouse->pos().x() : widget->mapTo(this, mouse->pos()).x();
    }
    return QWidget::eventFilter(watched, event);
}

void TodoView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        previousBatch();
    else if (event->key() == Qt::Key_Right)
        nextBatch();
}

void TodoView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    bool covered = false;
    if (!d->noBackground) {
        const QPixmap& background = d->backgroundFor(size());
        painter.drawPixmap(0, 0, background);
        covered = background.size() == size() && !background.hasAlphaChannel();
    }
    // A picture that covers the whole window needs nothing painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, covered);
    const QString hint = hintText();
    // A paint of part of the window leaves the old text on the rest.
    if (QRegion(rect()).subtracted(event->region()).isEmpty())
        d->paintedHint = hint;
    if (!hint.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(ThemeFont::font(HintPointSize, QFont::Normal, false));
        painter.drawText(rect(), Qt::AlignCenter, hint);
    }
    painter.end();
    QWidget::paintEvent(event);
}

void TodoView::hideEvent(QHideEvent* event)
{
    if (Tavix::Pool::exists()) {
        Tavix::StoreLocker locker;
        Tavix::Pool::instance()->synchronizeToDatabase();
    }
    Config::instance()->save();
    d->currentPage = 0;
    QWidget::hideEvent(event);
}

void TodoView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(QCoreApplication::translate("TodoView", "Form"));
}

void TodoView::switchToLandscapeMode()
{
    d->editStrip = LandscapeStrip;
    update();
}

void TodoView::switchToPortraitMode()
{
    d->editStrip = PortraitStrip;
    update();
}

void TodoView::buildMenu()
{
    d->menuBuilt = true;
    QWidget* top = window();
    auto* menuBar = new QMenuBar(top);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setStyleSheet(QString::fromLatin1(MenuBarStyleSheet));
    auto* menu = new QMenu(menuBar);
    menu->setObjectName(QStringLiteral("todoViewMenu"));

    auto* help = new QAction(tr("Help"), this);
    help->setObjectName(QStringLiteral("actionHelp"));
    connect(help, &QAction::triggered, HelpOverlay::instance(), &HelpOverlay::show);

    setProperty("HelpOverlayQmlFile", QUrl(QString::fromLatin1(GuidePage)));
    setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(todoListView));

    d->previousAction = new QAction(tr("<< Previous page"), this);
    d->previousAction->setObjectName(QStringLiteral("actionPrevious"));
    connect(d->previousAction, &QAction::triggered, this, &TodoView::previousBatch);
    d->nextAction = new QAction(tr("Next page >>"), this);
    d->nextAction->setObjectName(QStringLiteral("actionNext"));
    connect(d->nextAction, &QAction::triggered, this, &TodoView::nextBatch);
    auto* newAction = new QAction(QCoreApplication::translate("TodoView", "New"), menu);
    newAction->setObjectName(QStringLiteral("actionNew"));
    connect(newAction, &QAction::triggered, this, &TodoView::newTodoRequested);
    d->pageSizeAction = new QAction(tr("Page size: ") + QString::number(Config::instance()->listBatchSize), this);
    d->pageSizeAction->setObjectName(QStringLiteral("actionPageSize"));
    connect(d->pageSizeAction, &QAction::triggered, this, &TodoView::selectBatchSize);
    d->displayAction = new QAction(tr("Display: All tasks"), this);
    d->displayAction->setObjectName(QStringLiteral("actionDisplay"));
    connect(d->displayAction, &QAction::triggered, this, &TodoView::displayFilter);
    connect(d->sortAction, &QAction::triggered, this, &TodoView::sortTodos);
    d->cleanupAction = new QAction(tr("Task list cleanup..."), this);
    d->cleanupAction->setObjectName(QStringLiteral("actionCleanup"));
    connect(d->cleanupAction, &QAction::triggered, this, &TodoView::taskListCleanup);

    menu->addActions({d->previousAction, d->nextAction, newAction, d->pageSizeAction, d->displayAction,
                      d->sortAction, d->cleanupAction, help});
    menuBar->addActions(menu->actions());
    // In the window's layout the bar takes a strip of its own above the first row.
    if (top->layout())
        top->layout()->setMenuBar(menuBar);
}

// --- Option dialogs -----------------------------------------------------------------

QWidget* TodoView::openOptionDialog(const QString& title, const QStringList& rows,
                                    void (TodoView::*slot)(const QModelIndex&))
{
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(title);
    dialog->setStyleSheet(Dialogs::styleSheet());
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("optionList"));
    for (const QString& row : rows)
        list->addItem(row);
    // Rows a finger can hit, as every picker of the program has them.
    PickerLook::applyTo(list);
    list->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout;
    layout->addWidget(list);
    dialog->setLayout(layout);
    PickerLook::fitWindow(dialog, list);
    connect(list, &QListWidget::clicked, this, slot, Qt::UniqueConnection);
    // Leaving the list without a choice (Escape, the back arrow) changes nothing.
    connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    dialog->setVisible(true);
    return dialog;
}

bool TodoView::closeOptionDialog()
{
    QObject* list = sender();
    QObject* parent = list ? list->parent() : nullptr;
    if (!parent) {
        tWarning() << "Sender's parent is NULL! This is baaad!";
        return false;
    }
    if (auto* dialog = qobject_cast<QDialog*>(parent))
        dialog->setVisible(false);
    disconnect(list, nullptr, this, nullptr);
    parent->deleteLater();
    return true;
}

void TodoView::sortTodos()
{
    openOptionDialog(QStringLiteral("Select sort type"),
                     {tr("Creation date (Descending)"), tr("Creation date (Ascending)"), tr("Start date (Descending)"),
                      tr("Start date (Ascending)"), tr("Alphabetically (Descending)"),
                      tr("Alphabetically (Ascending)")},
                     &TodoView::sortOptionClicked);
}

void TodoView::sortOptionClicked(const QModelIndex& index)
{
    const int row = index.row();
    updateSortButtonText(Tavix::SortType::Value(row));
    Config::instance()->taskListSortBy = row;
    d->currentPage = 0;
    getTodos();
    closeOptionDialog();
}

void TodoView::updateSortButtonText(Tavix::SortType::Value sortType)
{
    if (!d->sortAction) {
        tWarning() << "Sort action is NULL. This is baaad!";
        return;
    }
    if (sortType < 0 || sortType >= SortTypeCount)
        return;
    Config::instance()->taskListSortBy = sortType;
    d->sortAction->setText(tr(SortEntryTexts[sortType]));
}

void TodoView::displayFilter()
{
    openOptionDialog(QStringLiteral("Select display type"),
                     {tr("Display only tasks not done"), tr("Display only done tasks"), tr("Display all")},
                     &TodoView::displayOptionClicked);
}

void TodoView::displayOptionClicked(const QModelIndex& index)
{
    const int row = index.row();
    if (row >= 0 && row <= 2) {
        d->notDoneOnly = row == 0;
        d->doneOnly = row == 1;
        static const char* const texts[] = {"Display: Not done tasks", "Display: Done tasks", "Display: All tasks"};
        if (d->displayAction)
            d->displayAction->setText(QString::fromLatin1(texts[row]));
    }
    d->currentPage = 0;
    getTodos();
    closeOptionDialog();
}

void TodoView::selectBatchSize()
{
    openOptionDialog(QStringLiteral("Select batch size"), {tr("10"), tr("25"), tr("50")},
                     &TodoView::batchOptionClicked);
}

void TodoView::batchOptionClicked(const QModelIndex& index)
{
    const int row = index.row();
    Config* config = Config::instance();
    if (row >= 0 && row <= 2) {
        config->listBatchSize = PageSizes[row];
        if (d->pageSizeAction)
            d->pageSizeAction->setText(tr("Page size: ") + QString::number(config->listBatchSize));
    }
    d->currentPage = 0;
    getTodos();
    if (sender() && sender()->parent())
        config->save();
    closeOptionDialog();
}

void TodoView::taskListCleanup()
{
    openOptionDialog(QStringLiteral("Select cleanup type"),
                     {tr("Delete done tasks"), tr("Delete expired tasks"), tr("Delete expired done tasks"),
                      tr("Delete all tasks in current view"), tr("Delete all tasks in database")},
                     &TodoView::cleanupOptionClicked);
}

void TodoView::cleanupOptionClicked(const QModelIndex& index)
{
    const int rule = index.row();
    if (rule < 0 || rule >= CleanupRuleCount)
        return;
    const QMessageBox::StandardButton answer =
        Dialogs::question(this, tr("Task cleanup confirmation"), tr(CleanupConfirmations[rule]),
                          QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) {
        // The list stays for another choice, with no row marked as chosen.
        if (auto* list = qobject_cast<QListWidget*>(sender())) {
            list->clearSelection();
            list->setCurrentRow(-1, QItemSelectionModel::Clear);
        }
        return;
    }
    // The choice goes first: from the Yes on the list shows, dimmed under the busy sign of
    // its bar, while the clean-up works.
    closeOptionDialog();
    cleanUp(rule);
    d->currentPage = 0;
    getTodos();
}

void TodoView::cleanUp(int rule)
{
    if (!Tavix::Pool::exists())
        return;
    Tavix::Pool* pool = Tavix::Pool::instance();
    // Taking the lock waits for a run of the list's query that is still going on.
    Tavix::StoreLocker locker;

    // A Custom list's view is what its own query selects; the occurrences it computes
    // are no tasks of the store.
    bool inCustomView = false;
    QSet<Todo*> customView;
    if (rule != TasksInDatabase && d->kind == TodoViewDataset::Custom && d->query) {
        inCustomView = true;
        // This run is the clean-up's own; the refresh that follows makes the next.
        disconnect(d->query.data(), &Tavix::Query::queryFinished, this, nullptr);
        d->running = false;
        d->query->execute();
        const QList<Todo*> viewed = *d->query->results;
        for (Todo* task : viewed)
            customView.insert(task);
    }

    Tavix::Query* query = pool->newQuery();
    if (rule != TasksInDatabase) {
        int done = -1;
        if (rule == DoneTasks || rule == ExpiredDoneTasks)
            done = 1;
        query->is_done = combinedDoneFilter(d->doneFilter(), done);
        if (rule == ExpiredTasks || rule == ExpiredDoneTasks) {
            // Tasks without dates end at the no-date value and never expire.
            query->end_from = NewTaskDates::noDate().addDays(1);
            query->end_to = Tavix::Clock::currentDateTime();
        }
        if (d->kind == TodoViewDataset::Today)
            limitToToday(query);
    }
    query->execute();
    const QList<Todo*> found = *query->results;
    pool->deleteQuery(query);

    if (rule == TasksInDatabase) {
        // Every series goes too, with its sample, so that none brings tasks back.
        const QList<Tavix::Recurrence*> rules = *pool->recurrences;
        for (Tavix::Recurrence* recurrence : rules)
            pool->deleteRecurrence(recurrence);
    }
    QList<Todo*> doomed;
    doomed.reserve(found.size());
    for (Todo* task : found) {
        if (inCustomView && !customView.contains(task))
            continue;
        if (!task->is_deleted)
            doomed.append(task);
    }
    locker.unlock();
    // Written at once, as Done and Delete are: the background service reads the file and
    // a program ended before the list closes would otherwise bring the tasks back.
    const int deleted = TaskCleanup::run(doomed, window());
    tInfo() << "Task list cleanup" << rule << "deleted" << deleted << "tasks";
}

// --- Rows and new tasks -------------------------------------------------------------

void TodoView::undoButtonClicked()
{
}

void TodoView::todoClickedSlot(Todo* task)
{
    const int x = d->tapX;
    if (d->editStrip.first < x && x < d->editStrip.second) {
        createFormView(task);
        return;
    }
    // The task's action popup, without its Edit button; the list refreshes when it closes.
    TodoPopupWindow::open(task, false, this, &TodoView::getTodos);
}

void TodoView::createFormView(Todo* task)
{
    if (!TaskEditorEntry::available()) {
        TaskEditorEntry::open(task, {}, nullptr);
        return;
    }
    EventWatcher::blockInputEvents();
    Window* editor = TaskEditorEntry::open(task, {}, Window::fromWidget(this));
    if (!editor)
        return;
    disconnect(editor, &Window::hidden, this, &TodoView::getTodos);
    connect(editor, &Window::hidden, this, &TodoView::getTodos, Qt::QueuedConnection);
}

void TodoView::newTodoRequested()
{
    if (d->kind == TodoViewDataset::NextActions) {
        Dialogs::information(this, tr("Next actions"),
                             tr("Next actions are the first tasks which need to be done in each project. You can't "
                                "create a next action directly"));
        return;
    }
    if (!TaskEditorEntry::available()) {
        // Without an editor a new task could never be filled in.
        TaskEditorEntry::open(nullptr, {}, nullptr);
        return;
    }
    if (!Tavix::Pool::exists())
        return;
    Todo* task = nullptr;
    {
        Tavix::StoreLocker locker;
        task = Tavix::Pool::instance()->newTodo();
        if (task) {
            const NewTaskDates::Mode mode =
                d->kind == TodoViewDataset::Today ? NewTaskDates::Today : NewTaskDates::NoDate;
            NewTaskDates::apply(task, mode, Tavix::Clock::currentDateTime());
            task->note = QStringLiteral("%NEW TASK%");
            task->modified();
        }
    }
    if (!task) {
        tError() << "Cannot create new todo!";
        Dialogs::information(this, tr("Unknown error"), tr("Cannot create new todo!"));
        setVisible(false);
        return;
    }
    createFormView(task);
}

void TodoView::deleteTodo(Todo* task)
{
    if (!task || !Tavix::Pool::exists())
        return;
    QTimer::singleShot(DelayedDeleteMs, this, &TodoView::deleteLater);
    d->pendingDelete = task;
    {
        Tavix::StoreLocker locker;
        Tavix::Pool::instance()->deleteTodo(task);
    }
    for (int row = 0; row < d->model->rowCount(); ++row) {
        const QVariant data = d->model->index(row, 0).data(Qt::DisplayRole);
        if (TodoItemViewDelegate::holds(data) && TodoItemViewDelegate::from(data).todo() == task) {
            d->model->removeRow(row);
            break;
        }
    }
}

void TodoView::deleteLater()
{
    if (!d->pendingDelete)
        return;
    if (Tavix::Pool::exists()) {
        Tavix::StoreLocker locker;
        Tavix::Pool::instance()->deleteTodo(d->pendingDelete);
    }
    d->pendingDelete = nullptr;
    emit todoClicked(nullptr);
}
