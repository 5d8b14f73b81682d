#ifndef TAVIX_ACTIONLISTITEMWIDGET_H
#define TAVIX_ACTIONLISTITEMWIDGET_H

#include <QWidget>

#include <memory>

namespace Ui {
class ActionListItemWidget;
}

// One row of the actions settings: the action's name followed by the names of the field
// types a new task of that action gets.
class ActionListItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ActionListItemWidget(QWidget* parent = nullptr);
    ~ActionListItemWidget() override;

    void setActionName(const QString& name);
    QString actionName() const;
    // Appends a label naming the field type as the settings offer it: "<when>" shows "when".
    void addFieldLabel(const QString& name);
    // Words in the colour that reads on the row's face, picked or not.
    void setSelected(bool selected);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::ActionListItemWidget> ui;
};

#endif
