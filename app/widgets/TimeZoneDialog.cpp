#include "TimeZoneDialog.h"

#include "ui_TimeZoneDialog.h"
#include "ThemeFont.h"


TimeZoneDialog::TimeZoneDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TimeZoneDialog)
{
    ui->setupUi(this);
    ui->timeZoneMenu->setTextMargin(14);
    ui->timeZoneMenu->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->timeZoneMenu->setFont(ThemeFont::font(20));
    ui->timeZoneMenu->setTextColors(Qt::white, Qt::black);

    // Wide enough for the longest zone beside the chooser's arrow, so that no zone text
    // is cut where the window system keeps the dialog at its own size.
    const QMargins margins = layout()->contentsMargins();
    setMinimumWidth(ui->timeZoneMenu->minimumSizeHint().width() + margins.left() + margins.right());
}

TimeZoneDialog::~TimeZoneDialog()
{
    delete ui;
}

void TimeZoneDialog::setTimeZone(const QString& zone)
{
    ui->timeZoneMenu->setTimeZone(zone);
}

QString TimeZoneDialog::timeZone() const
{
    QString text = ui->timeZoneMenu->text();
    text.remove(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    return close >= 0 ? text.left(close) : text;
}

int TimeZoneDialog::timeZoneOffset() const
{
    return ui->timeZoneMenu->timeZoneOffset();
}
