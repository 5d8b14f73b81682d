/*
 * Puts a menu bar with a single help action on a screen and wires that action to the shared
 * HelpOverlay.
 */
#include "HelpMenu.h"

#include "HelpOverlay.h"
#include "SharedConstants.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>

QMenuBar* HelpMenu::install(QWidget* screen)
{
    if (auto* existing = screen->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* menuBar = new QMenuBar(screen);
    auto* help = new QAction(helpText, screen);
    menuBar->addAction(help);
    QObject::connect(help, &QAction::triggered, HelpOverlay::instance(), &HelpOverlay::show);
    menuBar->setStyleSheet(QStringLiteral(
        "QMenuBar { background: transparent; color: white; }"
        "QMenuBar::item { background: transparent; color: white; padding: 6px 14px; }"
        "QMenuBar::item:selected { background: rgba(255, 255, 255, 40); }"));
    // No layout places the bar here, so it takes its own size, once text and padding are set.
    menuBar->adjustSize();
    return menuBar;
}
