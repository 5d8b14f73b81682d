/*
 * Keeps a list of field-type names and a row of labels in step: the code relies on the label at
 * place i of the horizontal layout standing for entry i of m_fields, so adding, moving and
 * deleting change both. A touched label becomes the current one, and the arrow and delete buttons
 * act on it alone. Names enter through addField(), called from outside or by addFieldType() after
 * the user has chosen one. The list leaves through ready() when the widget is hidden.
 */
#include "ActionEditor.h"

#include "Config.h"
#include "Dialogs.h"
#include "FieldLabel.h"
#include "FieldType.h"
#include "FieldTypeName.h"
#include "HelpOverlay.h"
#include "Pool.h"
#include "SharedConstants.h"
#include "UiUtilities.h"

#include "ui_ActionEditor.h"
#include "ThemeFont.h"

#include <QAbstractScrollArea>
#include <QDebug>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScroller>
#include <QUrl>

namespace {

// The stored form, brackets included, of the one name an action may not hold twice; other names
// may repeat.
const QString WhenName = QStringLiteral("<when>");

} // namespace

ActionEditor::ActionEditor(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ActionEditor)
{
    ui->setupUi(this);
    ui->actionLabel->setFont(ThemeFont::font(24));
    connect(ui->leftButton, &QPushButton::clicked, this, &ActionEditor::fieldToLeft);
    connect(ui->rightButton, &QPushButton::clicked, this, &ActionEditor::fieldToRight);
    connect(ui->deleteButton, &QPushButton::clicked, this, &ActionEditor::deleteField);
    connect(ui->addFieldTypeButton, &QPushButton::clicked, this, &ActionEditor::addFieldType);
    // Grabbed on the viewport for the left mouse button, so that dragging over the row scrolls it.
    QScroller::grabGesture(ui->scrollArea->viewport(), QScroller::LeftMouseButtonGesture);
}

// Defined here because the header only declares Ui::ActionEditor, and unique_ptr needs the full
// type to delete it.
ActionEditor::~ActionEditor() = default;

void ActionEditor::setActionName(const QString& name)
{
    ui->actionLabel->setText(name);
}

QString ActionEditor::actionName() const
{
    // The label is the only place the name is kept, so whatever changes its text changes this
    // result.
    return ui->actionLabel->text();
}

void ActionEditor::setActionIndex(int index)
{
    m_actionIndex = index;
}

int ActionEditor::actionIndex() const
{
    return m_actionIndex;
}

QStringList ActionEditor::fields() const
{
    return m_fields;
}

bool ActionEditor::addField(const QString& name)
{
    // Checked before the append: with three entries a fourth is still taken, with four the next is
    // refused.
    if (m_fields.size() > 3) {
        showInfoprint(tr("You can add only four field types to an action."));
        return false;
    }
    if (name == WhenName && m_fields.contains(WhenName)) {
        showInfoprint(tr("The action already has a field with this name."));
        return false;
    }
    m_fields.append(name);
    auto* label = new FieldLabel(this);
    // The label names the type as the chooser offers it ("contact"); the list and the
    // label's object name keep the stored name ("<contact>").
    label->setText(fieldTypeShownName(name));
    label->setObjectName(name);
    connect(label, &FieldLabel::clicked, this, &ActionEditor::fieldClicked);
    label->setFont(ThemeFont::font(24));
    ui->horizontalLayout->addWidget(label);
    return true;
}

void ActionEditor::fieldClicked()
{
    // sender() is set only while a signal is being delivered, so this slot must be reached through
    // a label's clicked(); called directly it would leave no label current.
    m_current = qobject_cast<FieldLabel*>(sender());
    if (m_current)
        emit fieldLabelClicked(m_current);
}

void ActionEditor::fieldToLeft()
{
    moveCurrent(-1);
}

void ActionEditor::fieldToRight()
{
    moveCurrent(1);
}

void ActionEditor::moveCurrent(int step)
{
    if (!m_current)
        return;
    // The touched label's own place: with equal names, the list moves the entry it shows.
    const int p = ui->horizontalLayout->indexOf(m_current);
    // With three fields and the last one touched (p = 2), a step right gives 3, which is no place
    // in the list, so nothing moves.
    const int to = p + step;
    if (p < 0 || to < 0 || to >= m_fields.size())
        return;
    m_fields.move(p, to);
    ui->horizontalLayout->removeWidget(m_current);
    // Inserting after the removal gives the same order as QList::move(): for a, b, c, moving a to
    // place 1 leaves b, c in the layout and then b, a, c.
    ui->horizontalLayout->insertWidget(to, m_current);
}

void ActionEditor::deleteField()
{
    if (!m_current)
        return;
    // The place has to be read while the label is still in the layout; afterwards indexOf() gives
    // -1 and the list entry would stay.
    const int p = ui->horizontalLayout->indexOf(m_current);
    if (p >= 0 && p < m_fields.size())
        m_fields.removeAt(p);
    FieldLabel* label = m_current;
    // With no current label left, the buttons do nothing until another label is touched.
    m_current = nullptr;
    label->hide();
    ui->horizontalLayout->removeWidget(label);
    delete label;
}

void ActionEditor::addFieldType()
{
    QStringList offered;
    const QList<Tavix::FieldType*> types = *Tavix::Pool::instance()->field_types;
    for (const Tavix::FieldType* type : types) {
        if (type->field_type_id == Tavix::FieldType::ActionId)
            continue;
        if (type->name == WhenName && m_fields.contains(WhenName))
            continue;
        offered.append(fieldTypeShownName(type->name));
    }
    qDebug() << "Field types offered:" << offered;

    bool ok = false;
    const QString text = Dialogs::getItem(this, tr("Append field"), tr("name:"), offered, 0, &ok, true).toLower();
    if (text == QLatin1String("action")) {
        showInfoprint(tr("Actions cannot have a field called \"action\"."));
        return;
    }
    // Refuses text made of spaces only, and empty text too, where both counts are 0.
    if (text.count(QLatin1Char(' ')) == text.size() || !ok)
        return;
    qDebug() << "Adding fieldType";
    // Brackets turn the lower-cased text into the stored form: "Place" becomes "<place>". The
    // signal below also goes out for a name picked from the offered types, so its receiver can't
    // take every name as new.
    const QString name = QLatin1Char('<') + text + QLatin1Char('>');
    // A refused name makes no field type either.
    if (addField(name))
        emit newFieldTypeCreated(name);
}

bool ActionEditor::event(QEvent* event)
{
    // Qt sends Polish once before the widget is first shown, so the menu bar is made a single
    // time.
    if (event->type() == QEvent::Polish)
        prepareHelp();
    return QWidget::event(event);
}

void ActionEditor::prepareHelp()
{
    auto* menuBar = new QMenuBar(this);
    QAction* help = menuBar->addAction(helpText);
    connect(help, &QAction::triggered, HelpOverlay::instance(), &HelpOverlay::show);
    menuBar->setStyleSheet(QStringLiteral(
        "QMenuBar { background: transparent; color: white; }"
        "QMenuBar::item { background: transparent; color: white; padding: 6px 14px; }"
        "QMenuBar::item:selected { background: rgba(255, 255, 255, 40); }"));
    menuBar->adjustSize();
    setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/new_action_edit.qml")));
    setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(ui->scrollArea));
}

void ActionEditor::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), Config::instance()->backgroundPixmap());
    }
    QWidget::paintEvent(event);
}

void ActionEditor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sent on each hide, even when nothing was changed, so a receiver may get the same list again.
    emit ready(m_fields, m_actionIndex);
}

void ActionEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Action Editor"));
        ui->actionLabel->setText(QString());
        ui->leftButton->setText(QString());
        ui->addFieldTypeButton->setText(QString());
        ui->deleteButton->setText(QString());
        ui->rightButton->setText(QString());
    }
    QWidget::changeEvent(event);
}
