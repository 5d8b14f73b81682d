/*
 * Builds a window tree node that has no widget, only a pair of receiver and method name for
 * showing and another for hiding, kept in the shared window private data.
 */
#include "LogicalWindow.h"

#include "WindowPrivate.h"

LogicalWindow::LogicalWindow(QObject* showReceiver, const char* showMethod, QObject* hideReceiver,
                             const char* hideMethod, Window* parent)
    : Window(new Window::Private)
{
    Private::init(this, parent, Logical);
    Private* d = d_func();
    d->showReceiver = showReceiver;
    d->showMethod = showMethod;
    d->hideReceiver = hideReceiver;
    d->hideMethod = hideMethod;
}

LogicalWindow::~LogicalWindow()
{
    // Closes the windows below this one before the base destructor runs.
    Private::closeSubtree(this);
}

LogicalWindow* LogicalWindow::create(Window* parent, QObject* showReceiver, const char* showMethod,
                                     QObject* hideReceiver, const char* hideMethod)
{
    return new LogicalWindow(showReceiver, showMethod, hideReceiver, hideMethod, parent);
}
