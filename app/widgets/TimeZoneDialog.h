#ifndef TAVIX_TIMEZONEDIALOG_H
#define TAVIX_TIMEZONEDIALOG_H

#include <QDialog>

namespace Ui {
class TimeZoneDialog;
}

// A small dialog holding one time-zone menu; the task editor opens it to choose a
// task's zone.
class TimeZoneDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TimeZoneDialog(QWidget* parent = nullptr);
    ~TimeZoneDialog() override;

    void setTimeZone(const QString& zone);
    // The chosen zone as "UTC+01:00", "UTC" for the UTC zone, or empty when none.
    QString timeZone() const;
    int timeZoneOffset() const;

private:
    Ui::TimeZoneDialog* ui;
};

#endif
