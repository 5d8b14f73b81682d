/*
 * Shows an action's name in the form's own label and appends one more label to the form's layout
 * for each addFieldLabel() call. The colour is a style sheet on the row itself, which reaches its
 * child labels, including those added after setSelected().
 */
#include "ActionListItemWidget.h"

#include "FieldTypeName.h"

#include "ui_ActionListItemWidget.h"

#include <QEvent>
#include <QLabel>

ActionListItemWidget::ActionListItemWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ActionListItemWidget)
{
    ui->setupUi(this);
    // Starts the row as not picked, so its words have a colour before the first outside call.
    setSelected(false);
}

ActionListItemWidget::~ActionListItemWidget() = default;

void ActionListItemWidget::setSelected(bool selected)
{
    // Dark words on the light face of a picked row, light words on the dark screen.
    setStyleSheet(selected ? QStringLiteral("QLabel { color: black; }") : QStringLiteral("QLabel { color: white; }"));
}

void ActionListItemWidget::setActionName(const QString& name)
{
    ui->actionLabel->setText(name);
}

QString ActionListItemWidget::actionName() const
{
    return ui->actionLabel->text();
}

void ActionListItemWidget::addFieldLabel(const QString& name)
{
    // The row owns the label as its parent and deletes it with itself.
    auto* label = new QLabel(this);
    label->setText(fieldTypeShownName(name));
    ui->horizontalLayout->addWidget(label);
}

void ActionListItemWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
