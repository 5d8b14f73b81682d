#include "ReplacedStoreReload.h"

#include "Pool.h"
#include "PopupManager.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "Window.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

ReplacedStoreReload::ReplacedStoreReload(QWidget* home)
    : QObject(home)
    , m_home(home)
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &ReplacedStoreReload::attempt);
}

void ReplacedStoreReload::follow()
{
    m_waiting = true;
    // From the event loop: the write that found the new file may run inside a screen.
    m_retry->start(0);
}

bool ReplacedStoreReload::quiet() const
{
    if (!m_home)
        return false;
    // A box or a menu runs an event loop of its own over the main one.
    if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()
        || QApplication::activePopupWidget() || PopupManager::currentPopup())
        return false;
    // A page shown inside the home's own window is the current window of the tree.
    if (Window* home = Window::fromWidget(m_home); home && Window::currentWindow() != home)
        return false;
    // Windows that never take the focus (the frame's bar, a note, a tool tip) hold no task;
    // a page drawn in a graphics view shows as long as its view does, which is checked.
    const QWidget* homeWindow = m_home->window();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.cbegin(), windows.cend(), [homeWindow](const QWidget* window) {
        return window != homeWindow && window->isVisible() && window->windowType() != Qt::ToolTip
            && !window->testAttribute(Qt::WA_ShowWithoutActivating) && !window->graphicsProxyWidget();
    });
}

void ReplacedStoreReload::attempt()
{
    if (!m_waiting)
        return;
    Tavix::Pool* pool = Tavix::Pool::exists() ? Tavix::Pool::instance() : nullptr;
    if (!pool || !pool->started) {
        m_waiting = false;
        return;
    }
    // What the user changed goes into the new file first; until it has, the records stay.
    Tavix::StoreLocker locker;
    if (!quiet()) {
        // A screen is open: the user is at work, and leaving it is soon.
        m_retry->start(RetryMs);
        return;
    }
    if (pool->awaitsFollow() || !pool->synchronizeToDatabase() || !pool->unsynchronized->isEmpty()) {
        // The store does not take the changes now: the next follow, or the pool's own
        // retry of a busy store, comes back here; nothing looks meanwhile.
        if (pool->retryPending())
            m_retry->start(Tavix::Pool::RetryLongestMs);
        return;
    }
    m_waiting = false;
    if (!pool->synchronizeFromDatabase())
        return;
    tInfo() << qPrintable(QStringLiteral("Loaded the replaced task store: %1 tasks").arg(pool->todos->size()));
}
