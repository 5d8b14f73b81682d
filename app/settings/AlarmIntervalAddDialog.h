#ifndef TAVIX_ALARMINTERVALADDDIALOG_H
#define TAVIX_ALARMINTERVALADDDIALOG_H

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The small dialog of the alarm settings that makes a new interval from a number (1 to
// 100) and a unit (minutes to weeks). It reports the interval in seconds and hides; it
// keeps its selection for the next time.
class AlarmIntervalAddDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AlarmIntervalAddDialog(QWidget* parent);
    ~AlarmIntervalAddDialog() override;

signals:
    void newInterval(int seconds);

private slots:
    void okButtonClicked();

private:
    QComboBox* valueBox;
    QComboBox* unitBox;
    QPushButton* addButton;
    QLabel* hintLabel;
};

#endif
