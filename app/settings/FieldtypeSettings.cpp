/*
 * Keeps two parallel lists in Config, the action names and their field entries, in step with a
 * list widget whose row number is the index into both. A tap leads through openAction() to an
 * editor filled from these lists; its ready signal returns to actionEditReady(), which writes the
 * entry, saves and reloads the rows. Field types belong to the pool and are read under the store
 * lock. The mode decides whether a tap opens an action or marks it for deletion.
 */
#include "FieldtypeSettings.h"

#include "ActionEditor.h"
#include "ActionListItemWidget.h"
#include "Config.h"
#include "EventWatcher.h"
#include "FieldType.h"
#include "FieldTypeName.h"
#include "FieldsListEntry.h"
#include "NativeWindow.h"
#include "Pool.h"
#include "ScreenBackground.h"
#include "ScreenMenu.h"
#include "StoreLocker.h"

#include "ui_FieldtypeSettings.h"
#include "ThemeFont.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScroller>
#include <QScrollerProperties>
#include <QUrl>

namespace {

const int MaxRowLength = 44;
const int CutRowLength = 42;
// The least height of a row; a row widget that asks for more gets it.
const int RowHeight = 56;

// Names of field types that are never shown or handed to the editor.
const QString HiddenTypeName = QStringLiteral("0");

QUrl helpPage(FieldtypeSettings::Mode mode)
{
    return QUrl(mode == FieldtypeSettings::DeleteMode ? QStringLiteral("qrc:/guide/screens/new_action_delete.qml")
                                                      : QStringLiteral("qrc:/guide/screens/new_action.qml"));
}

// Registered once while the program loads; buildMenu() puts a pointer of this type into a property
// through QVariant.
const int scrollAreaType = qRegisterMetaType<QAbstractScrollArea*>("QAbstractScrollArea*");

} // namespace

struct FieldtypeSettingsPrivate
{
    Config* config = nullptr;
    FieldtypeSettings::Mode mode = FieldtypeSettings::AddOrModifyMode;
    // Becomes null by itself when the editor is destroyed elsewhere, so the delete calls in the
    // destructor and createActionEditor() cannot hit an editor that is already gone.
    QPointer<ActionEditor> actionEditor;
    QList<Tavix::FieldType*>* fieldTypes = nullptr;
    bool menuBuilt = false;

    // A copy of the pool's field types, taken under the store lock.
    QList<Tavix::FieldType*> currentFieldTypes()
    {
        Tavix::StoreLocker locker;
        fieldTypes = Tavix::Pool::instance()->field_types;
        // Only the list of pointers is copied, the objects remain the pool's. Callers therefore
        // take the lock again before they read names or ids from them.
        return *fieldTypes;
    }
};

FieldtypeSettings::FieldtypeSettings(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_FieldtypeSettings)
    , d(new FieldtypeSettingsPrivate)
{
    Q_UNUSED(scrollAreaType);
    ui->setupUi(this);

    QListWidget* list = ui->actionsListWidget;
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, dragging is what scrolls the list; the gesture is bound to the
    // left button on the viewport, where the rows lie.
    QScroller::grabGesture(list->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(list->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    scroller->setScrollerProperties(properties);

    connect(list, &QListWidget::itemClicked, this, &FieldtypeSettings::actionListItemClicked);
    // The row widgets lie over their items, so each has to be told whether its item is selected.
    // All rows are walked because the signal does not say which changed.
    connect(list, &QListWidget::itemSelectionChanged, this, [list] {
        for (int row = 0; row < list->count(); ++row) {
            if (auto* entry = qobject_cast<ActionListItemWidget*>(list->itemWidget(list->item(row))))
                entry->setSelected(list->item(row)->isSelected());
        }
    });
    connect(ui->addActionButton, &QPushButton::clicked, this, &FieldtypeSettings::addAction);
    connect(ui->deleteActionsButton, &QPushButton::clicked, this, &FieldtypeSettings::deleteActions);
    // The screen starts in AddOrModifyMode, and setAddOrModifyMode() returns at once when that
    // mode is already set, so the starting state has to be made here.
    ui->deleteActionsButton->hide();

    d->config = Config::instance();
    d->mode = AddOrModifyMode;

    const QFont font = ThemeFont::font(20);
    for (QWidget* widget : {static_cast<QWidget*>(list), static_cast<QWidget*>(ui->newActionEdit),
                            static_cast<QWidget*>(ui->deleteActionsButton)})
        widget->setFont(font);
    setObjectName(QStringLiteral("fieldTypeSettings"));
}

FieldtypeSettings::~FieldtypeSettings()
{
    // Without a window of its own the editor has no parent here.
    delete d->actionEditor.data();
    delete ui;
}

FieldtypeSettings::Mode FieldtypeSettings::mode() const
{
    return d->mode;
}

// --- The list -----------------------------------------------------------------------

void FieldtypeSettings::loadActions()
{
    const QList<Tavix::FieldType*> types = d->currentFieldTypes();
    Tavix::StoreLocker locker; // the names are read while no worker reloads the pool
    ui->actionsListWidget->clear();
    // A reference, so the corrected entries written at the end of the loop land in Config itself.
    QStringList& fields = d->config->fieldsList;
    for (int i = 0; i < fields.size(); ++i) {
        // value() gives an empty name when there is no action at this index, so a surplus entry
        // still gets a row and the row numbers stay equal to the list indexes.
        const QString action = d->config->actionsList.value(i);
        QString text = action;
        auto* row = new ActionListItemWidget;
        row->setActionName(action);
        const FieldsListEntry::Reading reading = FieldsListEntry::read(fields.at(i), types);
        for (const Tavix::FieldType* type : reading.types) {
            if (type->name == HiddenTypeName)
                continue;
            text += QLatin1Char(' ') + fieldTypeShownName(type->name);
            row->addFieldLabel(type->name);
        }
        // The names sit together at the left, as the words of one line.
        if (auto* layout = qobject_cast<QHBoxLayout*>(row->layout()))
            layout->addStretch();
        // A text of 44 characters stays whole; one of 50 becomes its first 42 characters and three
        // dots.
        if (text.size() > MaxRowLength)
            text = text.left(CutRowLength) + QStringLiteral("...");
        // The row widget shows the action and its field types; the item keeps the words
        // for screen readers.
        auto* item = new QListWidgetItem(ui->actionsListWidget);
        item->setData(Qt::AccessibleTextRole, text);
        item->setSizeHint(QSize(row->sizeHint().width(), qMax(row->sizeHint().height(), RowHeight)));
        ui->actionsListWidget->setItemWidget(item, row);
        // Ids that no longer name a field type are dropped from the entry in memory; they leave
        // the stored settings with the next save().
        if (reading.entry != fields.at(i))
            fields[i] = reading.entry;
    }
}

void FieldtypeSettings::actionListItemClicked(QListWidgetItem* item)
{
    // In delete mode a tap only toggles the row's selection, which the list widget does itself.
    if (d->mode == DeleteMode || !item)
        return;
    EventWatcher::blockInputEvents();
    openAction(ui->actionsListWidget->row(item));
}

// --- The action editor --------------------------------------------------------------

void FieldtypeSettings::openAction(int index)
{
    // The order matters: the editor must exist before it can be filled, and it is filled before
    // its window is shown.
    createActionEditor();
    loadActionEditor(index);
    if (Window* window = Window::fromWidget(d->actionEditor))
        window->show();
}

void FieldtypeSettings::createActionEditor()
{
    // One editor exists at a time. The former one goes first, and its connections to this screen
    // go with it.
    delete d->actionEditor.data();
    auto* editor = new ActionEditor(nullptr);
    editor->resize(size().expandedTo(editor->minimumSize()));
    d->actionEditor = editor;
    new NativeWindow<ActionEditor>(editor, Window::fromWidget(this));
    connect(editor, &ActionEditor::ready, this, &FieldtypeSettings::actionEditReady);
    connect(editor, &ActionEditor::newFieldTypeCreated, this, &FieldtypeSettings::createNewFieldType);
}

void FieldtypeSettings::loadActionEditor(int index)
{
    ActionEditor* editor = d->actionEditor;
    if (!editor)
        return;
    // An action just added by addAction() may have no entry yet; the editor then gets its name and
    // index but no fields.
    if (index >= 0 && index < d->config->fieldsList.size()) {
        const QList<Tavix::FieldType*> types = d->currentFieldTypes();
        QStringList names;
        {
            Tavix::StoreLocker locker;
            for (const Tavix::FieldType* type : FieldsListEntry::read(d->config->fieldsList.at(index), types).types) {
                if (type->name != HiddenTypeName)
                    names.append(type->name);
            }
        }
        // The names were copied under the lock, so the editor is called after its release.
        for (const QString& name : qAsConst(names))
            editor->addField(name);
    }
    editor->setActionName(d->config->actionsList.value(index));
    editor->setActionIndex(index);
}

// The names are turned back into ids in the order given, the first type of a name counting. A name
// without a type is left out, so a new type has to be created before this runs. A negative id
// stores nothing.
void FieldtypeSettings::actionEditReady(const QStringList& fields, int id)
{
    ui->newActionEdit->clear();
    if (id < 0)
        return;
    const QList<Tavix::FieldType*> types = d->currentFieldTypes();
    QList<int> ids;
    {
        Tavix::StoreLocker locker;
        for (const QString& name : fields) {
            for (const Tavix::FieldType* type : types) {
                if (type->name == name) {
                    ids.append(type->field_type_id);
                    break;
                }
            }
        }
    }
    const QString entry = FieldsListEntry::fromIds(ids);
    QStringList& list = d->config->fieldsList;
    // An action whose entry was never written leaves a gap: bare entries keep each
    // later entry at its action's index.
    while (list.size() < id)
        list.append(QStringLiteral("0"));
    // With 2 entries and id 4, two bare entries have been added above and the new one is appended
    // at index 4. With 5 entries, the one at index 4 is replaced.
    if (id < list.size())
        list[id] = entry;
    else
        list.append(entry);
    d->config->save();
    ui->actionsListWidget->clear();
    loadActions();
}

void FieldtypeSettings::createNewFieldType(const QString& name)
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::StoreLocker locker;
    // The lock is held from this search to the write, so no other holder can add the same name in
    // between. Names are compared exactly, case included.
    for (const Tavix::FieldType* type : qAsConst(*pool->field_types)) {
        if (type->name == name)
            return;
    }
    Tavix::FieldType* type = pool->newFieldType();
    type->setName(name);
    // Runs on the calling thread, which waits here for the call to return.
    pool->synchronizeToDatabase();
}

// --- Adding and deleting ------------------------------------------------------------

void FieldtypeSettings::addAction()
{
    const QString text = ui->newActionEdit->text();
    if (text.isEmpty())
        return;
    // Only the name is added here. Rows are made from fieldsList, so when both lists were equally
    // long, the action gets its row once actionEditReady() has written its entry.
    d->config->actionsList.append(text);
    d->config->save();
    openAction(d->config->actionsList.size() - 1);
    ui->newActionEdit->clear();
    loadActions();
}

void FieldtypeSettings::slotKeyboardClosed()
{
    // A name still in the field counts as entered. addAction() empties the field, so a second call
    // adds nothing.
    if (isVisible() && !ui->newActionEdit->text().isEmpty())
        addAction();
}

void FieldtypeSettings::deleteActions()
{
    QListWidget* list = ui->actionsListWidget;
    // Runs from the last row up, so a removal does not shift the indexes still to come. With rows
    // 1 and 3 selected, 3 goes first and index 1 still means the same action.
    for (int row = list->count() - 1; row >= 0; --row) {
        if (!list->item(row)->isSelected())
            continue;
        // The two lists can differ in length, so each index is checked against its own list.
        if (row < d->config->fieldsList.size())
            d->config->fieldsList.removeAt(row);
        if (row < d->config->actionsList.size())
            d->config->actionsList.removeAt(row);
    }
    d->config->save();
    loadActions();
}

void FieldtypeSettings::dbSyncFinished()
{
    loadActions();
}

// --- Modes --------------------------------------------------------------------------

void FieldtypeSettings::setDeleteMode()
{
    if (d->mode == DeleteMode)
        return;
    d->mode = DeleteMode;
    setProperty("HelpOverlayQmlFile", helpPage(d->mode));
    ui->newActionEdit->hide();
    ui->addActionButton->hide();
    ui->deleteActionsButton->show();
    // Each tap now toggles one row and leaves the others as they are.
    ui->actionsListWidget->setSelectionMode(QAbstractItemView::MultiSelection);
}

void FieldtypeSettings::setAddOrModifyMode()
{
    if (d->mode == AddOrModifyMode)
        return;
    d->mode = AddOrModifyMode;
    setProperty("HelpOverlayQmlFile", helpPage(d->mode));
    ui->deleteActionsButton->hide();
    ui->newActionEdit->show();
    ui->addActionButton->show();
    ui->actionsListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Marks made for deletion must not outlast the mode; the selection signal also resets the row
    // widgets.
    ui->actionsListWidget->clearSelection();
}

// --- Widget events ------------------------------------------------------------------

bool FieldtypeSettings::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (!d->menuBuilt)
            buildMenu();
        break;
    case QEvent::Show:
        // While shown, Qt does not erase the background first, as paintEvent() draws it. Hiding
        // takes the attribute back from both widgets.
        setAttribute(Qt::WA_NoSystemBackground, true);
        ui->newActionEdit->setAttribute(Qt::WA_NoSystemBackground, true);
        break;
    case QEvent::Hide:
        setAttribute(Qt::WA_NoSystemBackground, false);
        ui->newActionEdit->setAttribute(Qt::WA_NoSystemBackground, false);
        break;
    default:
        break;
    }
    // The base class must still see each event, as it passes them on to showEvent(), paintEvent()
    // and changeEvent().
    return QWidget::event(event);
}

void FieldtypeSettings::buildMenu()
{
    // Set first, so that a later Polish event does not build a second menu.
    d->menuBuilt = true;
    QWidget* top = window();
    QMenuBar* menuBar = ScreenMenu::createMenuBar(top);
    auto* menu = new QMenu(menuBar);
    menu->setObjectName(QStringLiteral("fieldTypeSettingsMenu"));
    QAction* add = new QAction(tr("Add/Edit Actions"), menu);
    add->setObjectName(QStringLiteral("addAction"));
    QAction* remove = new QAction(tr("Delete Actions"), menu);
    remove->setObjectName(QStringLiteral("deleteAction"));
    connect(add, &QAction::triggered, this, &FieldtypeSettings::setAddOrModifyMode);
    connect(remove, &QAction::triggered, this, &FieldtypeSettings::setDeleteMode);
    menu->addAction(add);
    menu->addAction(remove);
    // The layout, if the window has one, reserves room for the bar above its contents.
    if (top->layout())
        top->layout()->setMenuBar(menuBar);
    // The window menu lists the entries of the menu side by side, as the phone's did.
    menuBar->addActions(menu->actions());
    ScreenMenu::addHelpAction(menuBar, this);
    // The starting page; the two mode setters change it afterwards.
    setProperty("HelpOverlayQmlFile", helpPage(d->mode));
    setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(ui->actionsListWidget));
}

void FieldtypeSettings::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class runs, since a widget may have
        // only one active painter at a time.
        QPainter painter(this);
        ScreenBackground::paint(painter, this);
    }
    QWidget::paintEvent(event);
}

void FieldtypeSettings::showEvent(QShowEvent* event)
{
    // Reloaded on each show, so field types and settings changed elsewhere in the meantime appear.
    loadActions();
    QWidget::showEvent(event);
}

void FieldtypeSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Action Settings"));
        // The button carries no text in any language.
        ui->addActionButton->setText(QString());
        ui->deleteActionsButton->setText(tr("Delete selected actions"));
    }
}
