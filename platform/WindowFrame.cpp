#include "WindowFrame.h"

#include "FrameBar.h"
#include "ProgressIndicator.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWidgetAction>
#include <QWindow>

#include <algorithm>

namespace Tavix {
namespace Platform {

namespace {

const char HomeProperty[] = "_tavix_frameHome";
// How often a box was put back since it showed, and how often it may be.
const char BoxMovesProperty[] = "_tavix_boxMoves";
const int MostBoxMoves = 3;
const QSize PhoneScreen(800, 480);
const int MenuMinimumWidth = 360;
// The menu's edge, and the least height of an entry a finger must hit.
const int MenuBorder = 1;
const int MenuMinimumRow = 44;
// The phone's window menu: one column of large entries in the program's dark chrome.
const char MenuStyleSheet[] =
    "QMenu { background-color: #1f252f; color: #ebeef2; border: 1px solid #3a4352; font-size: 22px; }"
    "QMenu::item { padding: 14px 32px; }"
    "QMenu::item:selected { background-color: #34506e; }"
    "QMenu::item:disabled { color: #8a93a1; }";

WindowFrame* frame = nullptr;

QList<QMenuBar*> menuBarsOf(const QWidget* window)
{
    QList<QMenuBar*> bars;
    const QList<QMenuBar*> found = window->findChildren<QMenuBar*>();
    for (QMenuBar* bar : found) {
        if (bar->window() == window)
            bars.append(bar);
    }
    return bars;
}

// The entries of the window's menu: the menu bar's own actions, and the entries of its
// drop-down menus in their place, as the phone showed one list of buttons.
QList<QAction*> menuActionsOf(const QWidget* window)
{
    QList<QAction*> entries;
    for (QMenuBar* bar : menuBarsOf(window)) {
        const QList<QAction*> actions = bar->actions();
        for (QAction* action : actions) {
            if (!action->isVisible())
                continue;
            const QList<QAction*> inner = action->menu() ? action->menu()->actions() : QList<QAction*>{action};
            for (QAction* entry : inner) {
                if (entry->isVisible() && !entry->isSeparator() && !entry->text().isEmpty()
                    && !qobject_cast<QWidgetAction*>(entry))
                    entries.append(entry);
            }
        }
    }
    return entries;
}

// A popup open over the window: one of the program's own, or one that a screen inside a
// graphics view opened in its scene (a child window of a widget in the scene shows as an
// item there, and the program's popup handling never sees it); null when none is open.
QWidget* openPopupOver(QWidget* window)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    auto* view = qobject_cast<QGraphicsView*>(window);
    if (!view)
        view = window->findChild<QGraphicsView*>();
    QGraphicsScene* scene = view ? view->scene() : nullptr;
    if (!scene)
        return nullptr;
    const QList<QGraphicsItem*> items = scene->items();
    for (QGraphicsItem* item : items) {
        if (!item->isWidget() || !item->isVisible())
            continue;
        auto* proxy = qobject_cast<QGraphicsProxyWidget*>(static_cast<QGraphicsWidget*>(item));
        QWidget* inner = proxy ? proxy->widget() : nullptr;
        if (inner && inner->windowType() == Qt::Popup && inner->isVisible())
            return inner;
    }
    return nullptr;
}

// A menu of many entries keeps all of them on the phone's screen under the bar: its rows
// give up some of their room above and below the words, never below a finger's height.
void fitMenuRows(QMenu* menu, int room)
{
    menu->ensurePolished();
    const int rows = menu->actions().size();
    if (rows == 0 || menu->sizeHint().height() <= room)
        return;
    const int words = menu->fontMetrics().height();
    const int padding = qMax((MenuMinimumRow - words + 1) / 2, (room - 2 * MenuBorder) / rows / 2 - words / 2 - 1);
    menu->setStyleSheet(QString::fromLatin1(MenuStyleSheet)
                        + QStringLiteral("QMenu::item { padding: %1px 32px; }").arg(qMax(0, padding)));
}

void hideMenuBars(const QWidget* window)
{
    for (QMenuBar* bar : menuBarsOf(window))
        bar->setVisible(false);
}

} // namespace

WindowFrame::WindowFrame()
{
    m_bar = new FrameBar;
    m_bar->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus);
    m_bar->setAttribute(Qt::WA_ShowWithoutActivating);
    m_bar->setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" window frame"));
    connect(m_bar, &FrameBar::backClicked, this, &WindowFrame::back);
    connect(m_bar, &FrameBar::titleClicked, this, &WindowFrame::showMenu);
    // Closing the bar closes the window it stands for, as its arrow does; on the home, nothing.
    connect(m_bar, &FrameBar::closeRequested, this, &WindowFrame::back);
    qApp->installEventFilter(this);
}

WindowFrame::~WindowFrame()
{
    if (qApp)
        qApp->removeEventFilter(this);
    delete m_bar;
    if (frame == this)
        frame = nullptr;
}

WindowFrame* WindowFrame::install()
{
    if (!frame)
        frame = new WindowFrame;
    return frame;
}

WindowFrame* WindowFrame::instance()
{
    return frame;
}

void WindowFrame::setHomeWindow(QWidget* window, bool home)
{
    if (!window)
        return;
    window->setProperty(HomeProperty, home);
    if (frame)
        frame->refresh();
}

bool WindowFrame::isHomeWindow(const QWidget* window)
{
    return window && window->property(HomeProperty).toBool();
}

QRect WindowFrame::phoneArea(const QRect& screenGeometry)
{
    return QRect(screenGeometry.topLeft(), screenGeometry.size().boundedTo(PhoneScreen));
}

QRect WindowFrame::phoneArea(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? phoneArea(screen->geometry()) : QRect(QPoint(0, 0), PhoneScreen);
}

QRect WindowFrame::contentArea(const QScreen* screen)
{
    return phoneArea(screen).adjusted(0, FrameBar::Height, 0, 0);
}

QWidget* WindowFrame::topWindow() const
{
    for (int i = m_windows.size() - 1; i >= 0; --i) {
        QWidget* window = m_windows.at(i);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

bool WindowFrame::isFramed(const QWidget* widget) const
{
    if (!widget || !widget->isWindow() || widget == m_bar || widget->graphicsProxyWidget()
        || widget->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
        return true;
    case Qt::Dialog:
        // A question box stays a box over the window that asks it.
        return !qobject_cast<const QMessageBox*>(widget) && !qobject_cast<const QInputDialog*>(widget);
    default:
        return false;
    }
}

bool WindowFrame::isBox(const QWidget* widget) const
{
    return widget && widget->isWindow() && widget->windowType() == Qt::Dialog && !widget->graphicsProxyWidget()
        && !widget->testAttribute(Qt::WA_DontShowOnScreen) && !isFramed(widget);
}

void WindowFrame::keepOnPhone(QWidget* box) const
{
    // Centred on the window it belongs to (on the content area when it has none) and wholly
    // on the phone's screen, wherever the desktop would put it.
    const QRect phone = phoneArea(box->screen());
    const QSize size = box->size().boundedTo(phone.size());
    if (size != box->size())
        box->resize(size);
    const QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : contentArea(box->screen());
    QRect place(QPoint(), size);
    place.moveCenter(over.center());
    place.moveLeft(qBound(phone.left(), place.left(), phone.left() + phone.width() - size.width()));
    place.moveTop(qBound(phone.top(), place.top(), phone.top() + phone.height() - size.height()));
    if (box->pos() != place.topLeft())
        box->move(place.topLeft());
}

void WindowFrame::place(QWidget* window) const
{
    const QRect area = contentArea(window->screen());
    const Qt::WindowFlags flags = window->windowFlags() | Qt::FramelessWindowHint;
    if (flags != window->windowFlags()) {
        window->overrideWindowFlags(flags);
        if (QWindow* handle = window->windowHandle())
            handle->setFlags(flags);
    }
    if (window->windowType() == Qt::Window) {
        window->setFixedSize(area.size());
        window->setGeometry(area);
        return;
    }
    // A dialog keeps its size and sits at the bottom of the content area, as on the phone.
    const QSize size = window->size().boundedTo(area.size());
    if (size != window->size())
        window->resize(size);
    window->setGeometry(QRect(QPoint(area.left() + (area.width() - size.width()) / 2, area.bottom() + 1 - size.height()), size));
}

void WindowFrame::windowShown(QWidget* window)
{
    m_windows.removeAll(window);
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    hideMenuBars(window);
    place(window);
    refresh();
    QMetaObject::invokeMethod(this, [this] { activateTop(); }, Qt::QueuedConnection);
}

void WindowFrame::windowHidden(QWidget* window)
{
    // Hidden already by now: the last one shown was the top.
    m_windows.removeAll(nullptr);
    const bool wasTop = !m_windows.isEmpty() && m_windows.last() == window;
    m_windows.removeAll(window);
    if (m_menu && wasTop)
        m_menu->close();
    refresh();
    if (wasTop)
        QMetaObject::invokeMethod(this, [this] { activateTop(); }, Qt::QueuedConnection);
}

void WindowFrame::activateTop()
{
    QWidget* top = topWindow();
    if (!top)
        return;
    top->raise();
    top->activateWindow();
    // A question asked in the meantime stays above the window: it waits for an answer.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != top && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
    }
    if (m_bar->isVisible())
        m_bar->raise();
}

void WindowFrame::refresh()
{
    QWidget* top = topWindow();
    if (!top) {
        m_bar->hide();
        return;
    }
    m_bar->setTitle(top->windowTitle());
    m_bar->setBackVisible(!isHomeWindow(top));
    m_bar->setHasMenu(!menuActionsOf(top).isEmpty());
    m_bar->setBusy(isAnyWindowBusy());
    const QRect area = contentArea(top->screen());
    m_bar->setGeometry(area.left(), area.top() - FrameBar::Height, area.width(), FrameBar::Height);
    if (!m_bar->isVisible())
        m_bar->show();
    // Kept above the top window, also when that window is modal: the arrow must reach it.
    if (m_bar->windowHandle() && top->windowHandle())
        m_bar->windowHandle()->setTransientParent(top->windowHandle());
    m_bar->raise();
}

bool WindowFrame::isAnyWindowBusy() const
{
    return std::any_of(m_windows.cbegin(), m_windows.cend(), [](const QPointer<QWidget>& window) {
        return window && window->isVisible() && isProgressIndicatorShown(window);
    });
}

void WindowFrame::back()
{
    QWidget* top = topWindow();
    if (!top)
        return;
    // Back first leaves a list or menu open over the window, as a tap beside it would.
    if (QWidget* popup = openPopupOver(top)) {
        popup->close();
        return;
    }
    if (isHomeWindow(top))
        return;
    if (m_menu)
        m_menu->close();
    // The window manager's close: a spontaneous close event, which the window may refuse.
    if (QWindow* handle = top->windowHandle())
        handle->close();
    else
        top->close();
}

void WindowFrame::showMenu()
{
    QWidget* top = topWindow();
    const QList<QAction*> entries = top ? menuActionsOf(top) : QList<QAction*>();
    if (entries.isEmpty() || m_menu)
        return;
    auto* menu = new QMenu(m_bar);
    menu->setObjectName(QStringLiteral("windowFrameMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(MenuMinimumWidth);
    menu->setStyleSheet(QString::fromLatin1(MenuStyleSheet));
    menu->addActions(entries);
    fitMenuRows(menu, contentArea(m_bar->screen()).height());
    m_menu = menu;
    const QRect title = m_bar->titleArea();
    menu->popup(m_bar->mapToGlobal(QPoint(title.left(), FrameBar::Height)));
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        if (isBox(widget)) {
            widget->setProperty(BoxMovesProperty, 0);
            keepOnPhone(widget);
        } else if (isFramed(widget)) {
            windowShown(widget);
        } else if (qobject_cast<QMenuBar*>(widget) && isFramed(widget->window())) {
            // A menu bar put back by its screen: the frame's menu shows its entries.
            QMetaObject::invokeMethod(widget, "hide", Qt::QueuedConnection);
        }
        break;
    case QEvent::Hide:
        if (isFramed(widget))
            windowHidden(widget);
        break;
    case QEvent::Move:
        // A question box, wherever the desktop put it, goes back to its place: a few times
        // for each show, so that a desktop that insists is not fought for ever.
        if (widget->isVisible() && isBox(widget)) {
            const int moves = widget->property(BoxMovesProperty).toInt();
            if (moves < MostBoxMoves) {
                widget->setProperty(BoxMovesProperty, moves + 1);
                keepOnPhone(widget);
            }
        }
        break;
    case QEvent::Resize:
        // A dialog that fits itself to its content as it shows (a picker sized to its
        // rows) is placed again for its new size: it stays on the screen.
        if (widget->isVisible() && widget->windowType() == Qt::Dialog && m_windows.contains(widget))
            place(widget);
        // A box fits itself to its words as it shows: centred again for its size.
        else if (widget->isVisible() && isBox(widget))
            keepOnPhone(widget);
        break;
    case QEvent::WindowTitleChange:
        if (widget == topWindow())
            refresh();
        break;
    case QEvent::DynamicPropertyChange:
        // A window's wish for the busy sign, shown at once: the work that asked for it may
        // hold the event loop until it is done.
        if (m_windows.contains(widget))
            m_bar->setBusy(isAnyWindowBusy());
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* top = topWindow();
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && top
            && top->windowType() == Qt::Window && widget->window() == top && !QApplication::activePopupWidget()) {
            back();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace Platform
} // namespace Tavix
