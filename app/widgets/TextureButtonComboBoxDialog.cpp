/*
 * Shows a list of texts in a dialog: callers fill it, each show fits the window to the list, and a
 * click hides the dialog before the row number goes out as a signal.
 */
#include "TextureButtonComboBoxDialog.h"

#include "PickerLook.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>

TextureButtonComboBoxDialog::TextureButtonComboBoxDialog(QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    setLayout(layout);
    PickerLook::applyTo(m_list);
    connect(m_list, &QListWidget::clicked, this, &TextureButtonComboBoxDialog::itemClicked);
    setWindowTitle(tr("Select item"));
}

QListWidget* TextureButtonComboBoxDialog::list() const
{
    return m_list;
}

void TextureButtonComboBoxDialog::addItem(const QString& text)
{
    m_list->addItem(text);
}

void TextureButtonComboBoxDialog::setItems(const QStringList& items)
{
    m_list->clear();
    m_list->insertItems(0, items);
}

void TextureButtonComboBoxDialog::setFirstItemHidden(bool hidden)
{
    m_firstItemHidden = hidden;
    if (QListWidgetItem* first = m_list->item(0))
        first->setHidden(hidden);
}

void TextureButtonComboBoxDialog::itemClicked(const QModelIndex& index)
{
    // Hidden first, so listeners run with the dialog already closed. The reported row counts a
    // hidden first item too: with row 0 hidden, the topmost visible entry reports 1.
    hide();
    emit listItemClicked(index.row());
    m_list->clearSelection();
}

void TextureButtonComboBoxDialog::showEvent(QShowEvent* event)
{
    PickerLook::fitWindow(this, m_list);
    QDialog::showEvent(event);
}
