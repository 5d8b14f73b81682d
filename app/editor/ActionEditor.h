#ifndef TAVIX_ACTIONEDITOR_H
#define TAVIX_ACTIONEDITOR_H

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class FieldLabel;

namespace Ui {
class ActionEditor;
}

// The screen on which the user edits which field types a quick action asks for: the
// action's name, its field-type names as a row of labels, and buttons to move a touched
// label left or right, to delete it and to append a name. It keeps the rules of the list
// (four names at most, "<when>" once, no field called "action") and hands the list back
// with ready() each time it is left.
class ActionEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ActionEditor(QWidget* parent = nullptr);
    ~ActionEditor() override;

    void setActionName(const QString& name);
    QString actionName() const;
    void setActionIndex(int index);
    int actionIndex() const;
    // Appends one field-type name ("<contact>") with its label ("contact"), unless a rule
    // refuses it: false, with a note, when the action may not take it.
    bool addField(const QString& name);
    QStringList fields() const;

signals:
    void ready(const QStringList& fields, int actionIndex);
    void fieldLabelClicked(FieldLabel* label);
    void newFieldTypeCreated(const QString& name);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void fieldToLeft();
    void fieldToRight();
    void deleteField();
    void fieldClicked();
    void addFieldType();

private:
    void moveCurrent(int step);
    void prepareHelp();

    std::unique_ptr<Ui::ActionEditor> ui;
    QStringList m_fields;
    QPointer<FieldLabel> m_current;
    int m_actionIndex = -1;
};

#endif
