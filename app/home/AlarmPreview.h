#ifndef TAVIX_ALARMPREVIEW_H
#define TAVIX_ALARMPREVIEW_H

#include <QList>
#include <QWidget>

#include <memory>

class QVBoxLayout;
struct AlarmPreviewPrivate;

#include "Todo.h"

using Tavix::Todo;

// The home screen's strip beside the tiles: the tasks whose active alarm has passed
// unanswered under "MISSED", in their own look; the tasks with an alarm still to come
// under "ALARMS"; then the active recurrences under "RECURRENCES". A tap on a row is relayed as
// alarmPreviewClicked() or recurrencePreviewClicked() with the row's task. The strip is
// transparent; its scroll area draws its background.
//
// Rows are made as they come into view: the strip keeps every task and its full height at
// once, but builds the row widgets only down to one screen below what its scroll area
// shows, and the rest as the user scrolls. A store with thousands of alarms then starts
// with a screenful of rows instead of thousands of widgets.
class AlarmPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 200;
    static constexpr int MinimumHeight = 480;
    // Height kept per row, and room added below the rows.
    static constexpr int RowRoom = 100;
    static constexpr int ExtraRoom = 300;

    explicit AlarmPreview(QWidget* parent = nullptr);
    ~AlarmPreview() override;

    // Deletes every header and row at once and shrinks the strip back to MinimumHeight.
    void clear();
    void addMissedAlarm(Todo* task);
    void addAlarm(Todo* task);
    void addRecurrence(Todo* task);

    // A refill adds its rows between these two: while held, the strip grows its height
    // once at the end instead of at every row.
    void holdLayout();
    void releaseLayout();

    // The tasks of all rows, in order of addition.
    QList<Todo*> todos() const;
    QVBoxLayout* rowsLayout() const;

signals:
    void alarmPreviewClicked(Todo* task);
    void recurrencePreviewClicked(Todo* task);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum EntryKind { MissedHeader, AlarmHeader, RecurrenceHeader, MissedRow, AlarmRow, RecurrenceRow };
    // Adds a row of the kind, below its kind's header where headerPending (then cleared).
    void addRow(EntryKind kind, Todo* task, bool& headerPending);
    bool hasPending() const;
    // Builds the next header or row not built yet; hasPending() must be true.
    QWidget* buildNext();
    static EntryKind headerOf(EntryKind rowKind);
    void buildVisibleRows();
    void scheduleBuild();
    QWidget* build(EntryKind kind, Todo* task);
    QWidget* makeHeader(const QString& text);
    QWidget* makeAlarmRow(Todo* task, bool missed);
    void makeRoomForRows();

    std::unique_ptr<AlarmPreviewPrivate> d;
};

#endif
