/*
 * Sets up a popup with three captioned buttons and passes their clicks on as its own signals.
 * columns() pairs each button with its image name and caption, and the constructor and
 * changeEvent() both hand that list to PopupLook, so styling, hiding and refitting cover the same
 * buttons.
 */
#include "TodoOptions.h"

#include "ui_TodoOptions.h"

#include "PopupLook.h"
#include "ThemeEngine.h"

#include <QEvent>

struct TodoOptionsPrivate {
    QPixmap background;
};

TodoOptions* TodoOptions::instance()
{
    static TodoOptions* popup = new TodoOptions;
    return popup;
}

TodoOptions::TodoOptions(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::TodoOptions)
    , d(new TodoOptionsPrivate)
{
    // Has to run before columns() is used, since that reads the button and label pointers created
    // here.
    ui->setupUi(this);

    PopupLook::setUpColumns(ui->widget, columns());
    PopupLook::fitPanel(ui->widget, ui->verticalLayoutWidget);
    d->background = ThemeEngine::instance()->pixmap(QStringLiteral("TodoOptionsPopupBg"));

    // Each button first announces itself, then hides the popup: the editor's direct
    // connections react before the popup hides.
    connect(ui->alarmButton, &QAbstractButton::clicked, this, &TodoOptions::alarmButtonClicked);
    connect(ui->recurrenceButton, &QAbstractButton::clicked, this, &TodoOptions::recurrenceButtonClicked);
    connect(ui->timeZoneButton, &QAbstractButton::clicked, this, &TodoOptions::timeZoneButtonClicked);
    // Qt calls direct slots in the order they were connected, so this line must stay below the
    // three signal connections.
    PopupLook::connectColumns(columns(), static_cast<QWidget*>(this), &QWidget::hide);

    for (QLabel* separator : {ui->spacerLabel_3, ui->spacerLabel_6})
        PopupLook::styleSeparator(separator);
    PopupLook::styleTitle(ui->label);
}

TodoOptions::~TodoOptions() = default;

QList<PopupLook::Column> TodoOptions::columns() const
{
    return {{ui->alarmButton, "AlarmButton", ui->alarmLabel},
            {ui->recurrenceButton, "RecurrenceButton", ui->recurrenceLabel},
            {ui->timeZoneButton, "TodoText", ui->timeZoneLabel}};
}

void TodoOptions::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void TodoOptions::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

void TodoOptions::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // New captions may differ in length, so they are fitted again first and the panel after
        // them.
        ui->retranslateUi(this);
        PopupLook::fitCaptions(columns());
        PopupLook::fitPanel(ui->widget, ui->verticalLayoutWidget);
    }
}
