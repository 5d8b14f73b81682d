/*
 * Keeps one maker function in a function-local static, built on first use, so it can be registered
 * at any point of start-up. Until a non-empty maker is set, make() returns null.
 */
#include "CalendarEntry.h"

#include "Window.h"

#include <QMetaObject>
#include <QWidget>

namespace CalendarEntry {

namespace {

Maker& registeredMaker()
{
    static Maker maker;
    return maker;
}

} // namespace

void setMaker(const Maker& maker)
{
    registeredMaker() = maker;
}

bool available()
{
    return bool(registeredMaker());
}

Window* make(Window* parent)
{
    return available() ? registeredMaker()(parent) : nullptr;
}

void reloadAndShow(Window* window)
{
    if (!window)
        return;
    if (QWidget* content = window->contentWidget()) {
        // Called by name, so the content's class stays unknown here.
        QMetaObject::invokeMethod(content, "reLoad");
        QMetaObject::invokeMethod(content, "refreshViews");
    }
    window->show();
}

} // namespace CalendarEntry
