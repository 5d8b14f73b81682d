#ifndef TAVIX_EMAILPLUGINSELECTORDIALOG_H
#define TAVIX_EMAILPLUGINSELECTORDIALOG_H

#include <QDialog>
#include <QModelIndex>

#include <memory>

namespace Ui {
class EmailPluginSelectorDialog;
}

// Asks the user to pick one e-mail sender plug-in from a list. The first tap on a line
// accepts the dialog with that row; closing it any other way rejects it and leaves the
// row at -1, so exec() tells a pick from a dismissal.
class EmailPluginSelectorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EmailPluginSelectorDialog(QWidget* parent = nullptr);
    ~EmailPluginSelectorDialog() override;

    // Appends a line with the text.
    void addPlugin(const QString& name);
    // The row picked, -1 until a line is tapped.
    int selectedRow() const;

private slots:
    void listWidgetItemSelected(const QModelIndex& index);

private:
    std::unique_ptr<Ui::EmailPluginSelectorDialog> ui;
    int m_selectedRow = -1;
};

#endif
