#ifndef TAVIX_LOGICALWINDOW_H
#define TAVIX_LOGICALWINDOW_H

#include "Window.h"

// A place in the window tree without a widget: a step into it invokes its show target,
// a step out of it its hide target. Popups and the calendar's modes are logical windows.
// The method names are not copied: they must outlive the window (string literals).
class LogicalWindow : public Window
{
public:
    LogicalWindow(QObject* showReceiver, const char* showMethod, QObject* hideReceiver, const char* hideMethod,
                  Window* parent);
    ~LogicalWindow() override;

    static LogicalWindow* create(Window* parent, QObject* showReceiver, const char* showMethod,
                                 QObject* hideReceiver, const char* hideMethod);
};

#endif
