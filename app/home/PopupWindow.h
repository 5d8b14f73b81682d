#ifndef TAVIX_POPUPWINDOW_H
#define TAVIX_POPUPWINDOW_H

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

struct PopupWindowPrivate;

namespace Tavix {
class Binary;
class Todo;
}

namespace Ui {
class PopupWindow;
}

// The new-task chooser, one per process: a plain task ("Simple") or a task that begins
// with a photo, a text, a voice recording or a sketch. Its mode (normal, for today, a
// calendar slot) decides the new task's dates. A button hides it and starts a road that
// ends in the task editor, or with the task discarded when an attachment editor closes
// without an attachment; updateMainWindow() then tells the callers to refresh.
//
// Attachment editors plug in with one entry each (setAttachmentEditor). The chooser
// makes the task, dates and captions it, calls the entry, shows the widget it hands back
// in a stacked window over the current one and, when that window hides, hands the task
// with the attachments reported through binaryCreated() to the task editor, or discards
// it. A road whose editor is not plugged in shows the note of a screen not built yet.
class PopupWindow : public QWidget
{
    Q_OBJECT

public:
    enum Attachment { Photo, Text, Voice, Sketch };

    // Makes the editor on the task and connects its binaryCreated(Tavix::Binary*) to the
    // chooser's binaryCreated(), then hands back the editor's widget (no parent), which
    // the chooser shows and releases after the road. An entry that shows a window of its
    // own (the camera) returns null and has the chooser's cameraSyncronizeFinished()
    // called when that window is gone.
    using AttachmentEditor = std::function<QWidget*(Tavix::Todo* task, PopupWindow* chooser)>;
    static void setAttachmentEditor(Attachment kind, const AttachmentEditor& editor);

    static PopupWindow* instance();

    explicit PopupWindow(QWidget* parent = nullptr);
    ~PopupWindow() override;

    // For-today mode on or off; either way slot mode ends.
    void setForToday(bool today);
    // Calendar-slot mode at the time; for-today mode is left as it was.
    void setSlotTime(const QDateTime& time);

    // The new task's dates by mode; for-today wins over slot mode.
    void initNewTodo(Tavix::Todo* task);

    // The road in progress: its task and the attachments reported for it.
    Tavix::Todo* pendingTodo() const;
    QList<Tavix::Binary*> createdBinaries() const;

signals:
    void updateMainWindow();

public slots:
    // An attachment editor reports an attachment it added to the road's task.
    void binaryCreated(Tavix::Binary* binary);
    // The attachment editor of the road is gone: hands the task over or discards it.
    void createFormView();
    // The same for the camera, whose discard emits no signal.
    void cameraSyncronizeFinished();

private slots:
    void buttonClicked();
    void openSketch();
    void openTextEditor();
    void openCamera();
    void openRecorder();
    void createFormView(Tavix::Todo* task);
    void openForm();

protected:
    void changeEvent(QEvent* event) override;

private:
    void openAttachmentRoad(Attachment kind);
    void finishRoad(Tavix::Todo* task, bool announceDiscard);
    Tavix::Todo* makeTodo();
    void retranslateHeader();

    Ui::PopupWindow* ui;
    PopupWindowPrivate* d;
};

#endif
