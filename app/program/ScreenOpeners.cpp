/*
 * Registers the screens' openers; main runs this before it creates the home window.
 */
#include "ScreenOpeners.h"

#include "AttachmentEditors.h"
#include "CalendarWidget.h"
#include "FormView.h"

namespace ScreenOpeners {

void install()
{
    FormView::installAsTaskEditor();
    CalendarWidget::installAsCalendar();
    AttachmentEditors::install();
}

} // namespace ScreenOpeners
