#ifndef TAVIX_RECURRENCEFORM_H
#define TAVIX_RECURRENCEFORM_H

#include <QWidget>

#include <memory>

namespace Tavix {
class Todo;
}
struct RecurrenceFormPrivate;

// The screen on which the user edits the repeat rule of one task: daily, weekly on chosen
// weekdays, monthly on chosen days or by a pattern ("2nd Tue", "last day"), yearly, every
// N, within a date range. Loading happens in setTodo(), saving when the window closes;
// the rule changes in memory and reaches the store at the pool's next synchronisation.
class RecurrenceForm : public QWidget
{
    Q_OBJECT

public:
    enum RecurrenceType { Day = 1, Week = 2, MonthDays = 3, MonthPattern = 4, Year = 5 };

    // The one editor of the program, made without a parent on first use.
    static RecurrenceForm* instance();

    explicit RecurrenceForm(QWidget* parent = nullptr);
    ~RecurrenceForm() override;

    void setTodo(Tavix::Todo* task);
    // Whether the last load made a new rule because the task had none.
    bool isNewRecurrence() const;
    // Whether the form's switch is on.
    bool isSwitchedOn() const;

private slots:
    void enableButtonClicked();
    void recurrenceComboItemChanged(int index);
    void monthTypeButtonClicked();
    void monthDayButtonClicked();
    void monthPatternButtonClicked();
    void monthPatternWeekdayButtonClicked();
    void weekPatternWeekdayButtonClicked();
    void timeChooserFinished(int result);
    void dateComboClicked();
    void timeChooserFromDateEditing();
    void timeChooserToDateEditing();
    void repeatsEverychanged(int index);
    void setRecurrenceType(RecurrenceForm::RecurrenceType type);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setRecurrenceEnabled(bool enabled);
    void showIntervalDialog(bool editStart);
    void buildPatternPages();
    void loadRecurrence();
    void applyLoadedRule();
    void showRangeTexts();
    // The kinds singular after "Repeat every 1", plural after any other number.
    void showKindNames();
    bool isPatternMissing() const;
    void saveRule();
    void selectMonthSubPage(bool byPattern);

    std::unique_ptr<RecurrenceFormPrivate> d;
};

#endif
