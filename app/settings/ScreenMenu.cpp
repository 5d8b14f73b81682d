/*
 * Builds a menu bar as a child of the given widget and appends a help entry wired to the one
 * shared help overlay.
 */
#include "ScreenMenu.h"

#include "HelpOverlay.h"
#include "SharedConstants.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>

namespace ScreenMenu {

QMenuBar* createMenuBar(QWidget* parent)
{
    auto* menuBar = new QMenuBar(parent);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setStyleSheet(QStringLiteral(
        "QMenuBar { background: transparent; color: white; }"
        "QMenuBar::item { background: transparent; color: white; padding: 6px 14px; }"
        "QMenuBar::item:selected { background: rgba(255, 255, 255, 40); }"));
    return menuBar;
}

QMenuBar* createMenuStrip(QWidget* screen)
{
    QMenuBar* menuBar = createMenuBar(screen);
    // A screen without a layout still gets the bar, as a plain child.
    if (QLayout* layout = screen->layout())
        layout->setMenuBar(menuBar);
    return menuBar;
}

QAction* addHelpAction(QMenuBar* menuBar, QWidget* owner)
{
    auto* help = new QAction(helpText, owner);
    QObject::connect(help, &QAction::triggered, HelpOverlay::instance(), &HelpOverlay::show);
    menuBar->addAction(help);
    // A bar outside a layout keeps the size set here, so entries added later are not counted.
    menuBar->adjustSize();
    return help;
}

} // namespace ScreenMenu
