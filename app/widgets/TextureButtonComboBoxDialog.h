#ifndef TAVIX_TEXTUREBUTTONCOMBOBOXDIALOG_H
#define TAVIX_TEXTUREBUTTONCOMBOBOXDIALOG_H

#include <QDialog>
#include <QStringList>

class QListWidget;
class QModelIndex;
class QShowEvent;

// The list that a textured button in item mode opens on a tap. Picking a row hides
// the dialog and reports the row; the row stays the list's current one.
class TextureButtonComboBoxDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TextureButtonComboBoxDialog(QWidget* parent);

    QListWidget* list() const;
    void addItem(const QString& text);
    void setItems(const QStringList& items);
    void setFirstItemHidden(bool hidden);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    void listItemClicked(int row);

private slots:
    void itemClicked(const QModelIndex& index);

private:
    QListWidget* m_list;
    bool m_firstItemHidden = false;
};

#endif
