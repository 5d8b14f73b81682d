#ifndef TAVIX_ALARMPREVIEW_H
#define TAVIX_ALARMPREVIEW_H

#include <QList>
#include <QWidget>

#include <memory>

class QVBoxLayout;
struct AlarmPreviewPrivate;

#include "Todo.h"

using Tavix::Todo;

// The home screen's strip beside the tiles: the tasks with a pending alarm under
// "ALARMS", then the active recurrences under "RECURRENCES". A tap on a row is relayed as
// alarmPreviewClicked() or recurrencePreviewClicked() with the row's task. The strip is
// transparent; its scroll area draws its background.
class AlarmPreview : public QWidget
{
    Q_OBJECT

public:
    static const int MinimumWidth = 200;
    static const int MinimumHeight = 480;
    // Height kept per row, and room added below the rows.
    static const int RowRoom = 100;
    static const int ExtraRoom = 300;

    explicit AlarmPreview(QWidget* parent = nullptr);
    ~AlarmPreview() override;

    // Deletes every header and row at once and shrinks the strip back to MinimumHeight.
    void clear();
    void addAlarm(Todo* task);
    void addRecurrence(Todo* task);

    // The tasks of all rows, in order of addition.
    QList<Todo*> todos() const;
    QVBoxLayout* rowsLayout() const;

signals:
    void alarmPreviewClicked(Todo* task);
    void recurrencePreviewClicked(Todo* task);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addHeader(const QString& text);
    void makeRoomForRows();

    std::unique_ptr<AlarmPreviewPrivate> d;
};

#endif
