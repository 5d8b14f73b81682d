#include "TodoOptions.h"

#include "ui_TodoOptions.h"

#include "PopupLook.h"
#include "TextFit.h"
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
    ui->setupUi(this);

    ThemeEngine* theme = ThemeEngine::instance();
    const struct {
        TextureButton* button;
        const char* image;
        void (TodoOptions::*signal)();
    } buttons[] = {{ui->alarmButton, "AlarmButton", &TodoOptions::alarmButtonClicked},
                   {ui->recurrenceButton, "RecurrenceButton", &TodoOptions::recurrenceButtonClicked},
                   {ui->timeZoneButton, "TodoText", &TodoOptions::timeZoneButtonClicked}};
    for (const auto& entry : buttons)
        entry.button->setThemeImages(QLatin1String(entry.image));
    ui->widget->setBackground(theme->pixmap(QStringLiteral("PopupWindowBackground")));
    d->background = theme->pixmap(QStringLiteral("TodoOptionsPopupBg"));

    // The editor's direct connections react before the popup hides.
    for (const auto& entry : buttons) {
        connect(entry.button, &QAbstractButton::clicked, this, entry.signal);
        connect(entry.button, &QAbstractButton::clicked, this, &QWidget::hide);
    }

    for (QLabel* separator : {ui->spacerLabel_3, ui->spacerLabel_6})
        PopupLook::styleSeparator(separator);
    PopupLook::styleTitle(ui->label);
    for (QLabel* caption : {ui->alarmLabel, ui->recurrenceLabel, ui->timeZoneLabel})
        PopupLook::styleCaption(caption);
    fitCaptions();
}

TodoOptions::~TodoOptions() = default;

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
        ui->retranslateUi(this);
        fitCaptions();
    }
}

// A long word of a caption (or of its translation) gets a smaller font, never a cut.
void TodoOptions::fitCaptions()
{
    for (QLabel* caption : {ui->alarmLabel, ui->recurrenceLabel, ui->timeZoneLabel})
        TextFit::shrinkWordsToFit(caption, caption->text(), PopupLook::labelFont().pointSize(), caption->maximumWidth() - 2);
}
