/*
 * Gives a screen a styled menu bar with one empty menu and returns that menu for the caller to
 * fill.
 */
#include "AttachmentMenu.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

const char* const MenuStyleSheet =
    "QMenuBar { background-color: #1b2029; color: #ebeef2; border-bottom: 1px solid #2f3744; }"
    "QMenuBar::item { background: transparent; padding: 4px 12px; }"
    "QMenuBar::item:selected { background-color: #34506e; }"
    "QMenu { background-color: #1f252f; color: #ebeef2; border: 1px solid #3a4352; }"
    "QMenu::item { padding: 8px 28px; }"
    "QMenu::item:selected { background-color: #34506e; }";

} // namespace

QMenu* AttachmentMenu::install(QWidget* screen, const QString& menuName)
{
    auto* menuBar = new QMenuBar(screen);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setStyleSheet(QString::fromLatin1(MenuStyleSheet));
    auto* menu = new QMenu(QCoreApplication::translate("AttachmentMenu", "Menu"), menuBar);
    menu->setObjectName(menuName);
    menuBar->addMenu(menu);
    // The layout reserves room for the bar above its items; on a screen without a layout the bar
    // stays a plain child widget at the top left corner.
    if (screen->layout())
        screen->layout()->setMenuBar(menuBar);
    return menu;
}
