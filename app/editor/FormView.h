#ifndef TAVIX_FORMVIEW_H
#define TAVIX_FORMVIEW_H

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QVariantList>
#include <QWidget>

class Ui_FormView;
class Window;
class MultiFieldEntry;
class TimeChooser;

namespace Tavix {
class Binary;
class Todo;
}

// The task editor: the task's typed fields in a row at the top, below it the page of
// values for the selected field (quick actions, provider values such as contacts, or the
// date-time chooser), Save and Cancel, and two corner buttons for attachments and the
// task options (alarm, recurrence, time zone).
//
// There is one editor per process. An opener takes it with get(), hands in the task with
// setTodo() and shows it in a new NativeWindow<FormView> under its own window; edit()
// does all of that. The editor changes the task while the user works; its hide event
// keeps the edit (Save, the back control, any other way out) or puts the task back as it
// was at load (Cancel), and writes the store. Openers refresh on the window's hidden().
class FormView : public QWidget
{
    Q_OBJECT

public:
    // The one editor, made on first use; a later call returns it on page 0, field 0.
    static FormView* get();

    // Opens the editor on the task (null: the task of the last opening) in a new stacked
    // window under the opener's window; attachments made for a new task go to
    // setBinaries() first. Returns the editor's window, whose hidden() tells the end.
    static Window* edit(Tavix::Todo* todo, QWidget* opener,
                              const QList<Tavix::Binary*>& binaries = QList<Tavix::Binary*>());

    // The same under a given window, which may be a place without a screen of its own
    // (a calendar mode, a popup): closing the editor goes back to that very place.
    static Window* editUnder(Tavix::Todo* todo, Window* parent,
                             const QList<Tavix::Binary*>& binaries = QList<Tavix::Binary*>());

    // Makes this editor the one the task lists and the new-task chooser open, and gives
    // the field rows their alarm hook before the editor is first opened.
    static void installAsTaskEditor();

    explicit FormView(QWidget* parent = nullptr);
    ~FormView() override;

    void setBinaries(const QList<Tavix::Binary*>& binaries);
    QString entryText() const;
    Tavix::Todo* todo() const;

    MultiFieldEntry* entry() const;
    TimeChooser* timeChooser() const;

public slots:
    void setTodo(Tavix::Todo* todo);
    void alarmButtonClicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void nthLineEditClicked(int index);
    void pageChanged(int page);
    void whenLineEditSelected();
    void repeatedlyWhenLineEditSelected(int position);
    void saveButtonClicked();
    void cancelButtonClicked();
    void buttonPressed();
    void showAttachmentPopup();
    void hideAttachmentPopup();
    void browseAttachments();
    void binaryPlayerHidden();
    void showTodoOptions();
    void hideTodoOptions();
    void saveTodosAlarm();
    void recurrenceButtonClicked();
    void saveTodosRecurrence();
    void timeZoneButtonClicked();
    void timeZoneDialogFinished();
    void fillList(const QVariantList& values);
    // The values of the field type that match the prefix and suit the task's action.
    QVariantList offeredValues(int fieldType, const QString& prefix) const;
    void loadFieldValues(const QString& prefix);
    void getAllValues();
    void setFieldText(const QModelIndex& index);
    void selectWhenLineEditStartOrEndDate();
    void timeChanged();
    void timeStringChanged(const QString& text);
    void startDateEditing();
    void endDateEditing();
    void unsetDateTimes();
    void removeDate();
    void dateTyped();

private:
    class Private;

    void setupTables();
    void setupCornerButtons();
    // The chooser takes the task's start and end, and edits the start of a dated task.
    void loadChooserDates();
    void setupHelpMenu();
    // The form under the Help strip while the strip shows, at the top once a window frame
    // hides it, before or after the editor shows.
    void placeForm();
    void showFieldPage(int index);
    void fillActionsTable(const QStringList& names);
    void refocus();
    bool hasDeadline(bool forAlarm) const;
    // The alarm editor or the zone dialog is up.
    bool popupWindowUp() const;
    // One of them or the attachment player: a window opened from a popup still stands.
    bool openedWindowUp() const;
    void coverUnderPopup(QWidget* popup);
    void askAboutSeries();
    void keepEdit();
    // The first alarm keeps its distance to a start that moved since its time was set.
    void moveAlarmWithStart();
    void revertEdit(bool discarded);
    bool shouldDiscard() const;
    bool confirmDeletion();
    bool needsDeletionQuestion() const;
    void discard();
    void finishHide();
    // Lets the store take the new task the editor kept out of it.
    void releaseHeldTask();

    Ui_FormView* ui;
    Private* d;
};

#endif
