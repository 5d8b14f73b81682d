/*
 * Fills a list line by line and ends on the first click, which stores the row and accepts; the
 * caller then reads selectedRow().
 */
#include "EmailPluginSelectorDialog.h"

#include "ui_EmailPluginSelectorDialog.h"

#include "Dialogs.h"
#include "PickerLook.h"

EmailPluginSelectorDialog::EmailPluginSelectorDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EmailPluginSelectorDialog)
{
    ui->setupUi(this);
    setStyleSheet(Dialogs::styleSheet());
    // A list a finger picks from.
    PickerLook::applyTo(ui->pluginListWidget);
    connect(ui->pluginListWidget, &QAbstractItemView::clicked, this,
            &EmailPluginSelectorDialog::listWidgetItemSelected);
}

EmailPluginSelectorDialog::~EmailPluginSelectorDialog() = default;

void EmailPluginSelectorDialog::addPlugin(const QString& name)
{
    ui->pluginListWidget->addItem(name);
}

int EmailPluginSelectorDialog::selectedRow() const
{
    return m_selectedRow;
}

void EmailPluginSelectorDialog::listWidgetItemSelected(const QModelIndex& index)
{
    // The row is stored first because accept() emits its signals at once, and a slot connected to
    // them may read selectedRow().
    m_selectedRow = index.row();
    accept();
}
