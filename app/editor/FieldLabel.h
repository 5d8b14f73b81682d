#ifndef TAVIX_FIELDLABEL_H
#define TAVIX_FIELDLABEL_H

#include <QLabel>

#include <memory>

struct FieldLabelPrivate;

// One field-type name in the action editor. A touch gives it the focus; it then tells
// the editor (clicked()) and fades its text out and in for as long as it keeps the
// focus, coming to rest on the bright end.
class FieldLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int pulse READ pulse WRITE setPulse)

public:
    explicit FieldLabel(QWidget* parent = nullptr);
    ~FieldLabel() override;

    int pulse() const;
    void setPulse(int value);
    // Whether the label goes on fading while a fade runs (it has the focus).
    bool isPulsing() const;
    // Whether a fade runs now.
    bool isAnimating() const;

signals:
    void clicked();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void pulseUp();
    void pulseDown();

private:
    std::unique_ptr<FieldLabelPrivate> d;
};

#endif
