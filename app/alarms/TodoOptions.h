#ifndef TAVIX_TODOOPTIONS_H
#define TAVIX_TODOOPTIONS_H

#include "PopupLook.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TodoOptions;
}

struct TodoOptionsPrivate;

// The task editor's options chooser: Set Alarm, Set Recurrence and Time Zone. It decides
// nothing itself: a press announces its button and hides the popup; the editor reacts.
// One popup for the whole run, shown through the popup manager.
class TodoOptions : public QWidget
{
    Q_OBJECT

public:
    // The popup, made without a parent on the first call and never destroyed.
    static TodoOptions* instance();
    ~TodoOptions() override;

signals:
    void alarmButtonClicked();
    void recurrenceButtonClicked();
    void timeZoneButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit TodoOptions(QWidget* parent = nullptr);
    QList<PopupLook::Column> columns() const;

    std::unique_ptr<Ui::TodoOptions> ui;
    std::unique_ptr<TodoOptionsPrivate> d;
};

#endif
