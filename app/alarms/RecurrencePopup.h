#ifndef TAVIX_RECURRENCEPOPUP_H
#define TAVIX_RECURRENCEPOPUP_H

#include "PopupLook.h"

#include <QWidget>

#include <memory>

namespace Tavix {
class Todo;
}

namespace Ui {
class RecurrencePopup;
}

struct RecurrencePopupPrivate;

// The actions on a recurrence of the home screen's strip, given its sample task: Disable
// Recurrence and Edit Recurrence. A tap beside the panel closes it. One popup per process.
class RecurrencePopup : public QWidget
{
    Q_OBJECT

public:
    // The popup, made without a parent on the first call and never destroyed.
    static RecurrencePopup* instance();
    ~RecurrencePopup() override;

    // The sample task whose recurrence the actions work on; not owned.
    void setTodo(Tavix::Todo* task);

signals:
    // The popup closed itself: by Disable Recurrence or by a tap beside the panel.
    void hiding();
    void updateMainWindow();

public slots:
    // Nothing to do: the recurrence editor saves itself when its window closes.
    void saveTodosRecurrence();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void buttonClicked();

private:
    explicit RecurrencePopup(QWidget* parent = nullptr);
    QList<PopupLook::Column> columns() const;
    void editRecurrence();
    void disableRecurrence();

    std::unique_ptr<Ui::RecurrencePopup> ui;
    std::unique_ptr<RecurrencePopupPrivate> d;
};

#endif
