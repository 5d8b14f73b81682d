#ifndef TAVIX_MULTIFIELDENTRY_H
#define TAVIX_MULTIFIELDENTRY_H

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class LineEdit;
struct MultiFieldEntryPrivate;

namespace Tavix {
class FieldType;
class Todo;
}

// The row of words at the top of the task editor: the task's action, its typed values
// (a contact, a place, ...), the when field showing its dates, and free words, one
// LineEdit each. It rebuilds itself from a task's format string, writes the task's Fields,
// format string and note back, and turns keys and taps on its fields into moves of the
// selection, new, retyped and removed fields.
//
// The row asks for a selection with nthLineEditClicked(); its owner answers with
// selectLineEdit(), synchronously within the emit.
class MultiFieldEntry : public QWidget
{
    Q_OBJECT

public:
    // Saves the alarm editor's state for a task with alarms, before its fields are written.
    using AlarmSaver = std::function<void(Tavix::Todo*)>;
    static void setAlarmSaver(const AlarmSaver& saver);

    explicit MultiFieldEntry(QWidget* parent = nullptr);
    ~MultiFieldEntry() override;

    void setTodo(Tavix::Todo* todo);
    Tavix::Todo* todo() const;
    void loadFormatString(const QString& format);
    QString formatString() const;
    void writeFields();
    // Every field's text followed by a blank; an empty action reads as saving would fill it.
    QString text() const;

    QList<Tavix::FieldType*> availableFieldTypes() const;
    int fieldTypeAt(int index) const;
    LineEdit* lineEditAt(int index) const;
    int lineEditCount() const;
    int selectedIndex() const;

    LineEdit* addField(int fieldTypeId);
    // Adds a field as addField() does, at the index of the row.
    LineEdit* insertField(int index, int fieldTypeId);
    void addNextField();
    // A row that shows only the task's date gets an empty action field in front of it, a
    // place for the task's words; left empty, it adds nothing to the task.
    void addWordsBeforeDate();
    void setFieldValue(int key, const QVariant& value);
    QVariant fieldValue(LineEdit* lineEdit, int key) const;
    void setSelectedFieldUntyped();
    // Reads a date being typed into the date field now, as leaving the field does.
    void takeTypedDate();

    void removeLineEdit(LineEdit* lineEdit);
    void ensureSelectedVisible();
    void updateFieldTypeMenus();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void textChanged(const QString& text);
    void newFieldAdded();
    void nthLineEditClicked(int index);
    void whenLineEditSelected();
    void repeatedlyWhenLineEditSelected(int cursorPosition);
    void unsetDateTimes();
    void removeDate();
    // The task's dates were set from a date typed into the date field.
    void dateTyped();

public slots:
    void setFieldTypeId(int id);
    void setLineEditField(const QString& text);
    void selectLineEdit(int index);
    void selectLineEdit(LineEdit* lineEdit);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void backspaceButtonClicked();

private:
    bool keyPress(LineEdit* field, QKeyEvent* event);
    bool backspaceRule(LineEdit* field);
    bool leftRule(LineEdit* field);
    bool rightRule(LineEdit* field, bool moveOn = false);
    void startTypedDate(LineEdit* field);
    bool keyInTypedDate(LineEdit* field, QKeyEvent* event);
    void finishTypedDate(bool reselect = true);
    bool applyTypedDate(const QString& text);
    void dropEmptyWordsPlace();
    bool mousePress(LineEdit* field, QMouseEvent* event);
    bool mouseRelease(LineEdit* field, QMouseEvent* event);
    void rememberPress();
    void undoPress();
    void showCaret(LineEdit* field);
    void followResize(LineEdit* field);
    void selectAllUnlessWhen();
    void clearTaskDates();
    void deleteAllFields();
    bool storesField(const LineEdit* field) const;
    bool isEmptyAction(const LineEdit* field) const;
    QString emptyActionText(const QString& fallback) const;
    void fillEmptyAction(LineEdit* field, const QString& fallback);

    std::unique_ptr<MultiFieldEntryPrivate> d;
};

#endif
