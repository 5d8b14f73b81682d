#ifndef TAVIX_LINEEDIT_H
#define TAVIX_LINEEDIT_H

#include <QLineEdit>
#include <QList>

#include <climits>
#include <memory>

namespace Tavix {
class Field;
class FieldType;
}

struct LineEditPrivate;

// One field of the task editor's row: a borderless, transparent line edit that holds the
// field's type, its label (shown as a hint while empty), whether its text is a value of
// that type, and the task's Field it shows. It sizes itself to its text, blinks its
// selected text (or its hint) while it has the focus, and offers one action per field
// type through which the user gives the field another type.
class LineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int pulse READ pulse WRITE setPulse)

public:
    // The type id of a field without a type.
    static constexpr int NoType = INT_MIN;

    explicit LineEdit(QWidget* parent);
    ~LineEdit() override;

    QString label() const;
    void setLabel(const QString& label);
    int typeId() const;
    void setTypeId(int id);
    bool isTyped() const;
    void setTyped(bool typed);
    Tavix::Field* field() const;
    void setField(Tavix::Field* field);

    int pulse() const;
    void setPulse(int value);
    // Whether a fade of the pulse runs now.
    bool isPulsing() const;

    // Replaces the field-type actions with one per type, in order.
    void setFieldTypes(const QList<Tavix::FieldType*>& types);

    // Starts the blink as a focus-in would (the when field does not blink by itself).
    void startPulse();

signals:
    void setFieldType_Id(int id);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    // Starts the field's pulse, the sign that it was selected again.
    void pulseUp();

private slots:
    void pulseDown();
    void adjustSize();
    void actionTriggered();

private:
    void clearActions(bool later);

    std::unique_ptr<LineEditPrivate> d;
};

#endif
