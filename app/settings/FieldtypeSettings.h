#ifndef TAVIX_FIELDTYPESETTINGS_H
#define TAVIX_FIELDTYPESETTINGS_H

#include <QStringList>
#include <QWidget>

#include <memory>

class QListWidgetItem;
class Ui_FieldtypeSettings;
struct FieldtypeSettingsPrivate;

// The screen "Action Settings": the quick actions with their field types. A new action
// is added by name and opened in the action editor; a tap on a row opens that action;
// in delete mode the selected actions are removed. Every add, edit and delete is saved
// at once, and field-type names invented in the editor become field types of the store.
class FieldtypeSettings : public QWidget
{
    Q_OBJECT

public:
    enum Mode { AddOrModifyMode = 0, DeleteMode = 1 };
    Q_ENUM(Mode)

    explicit FieldtypeSettings(QWidget* parent = nullptr);
    ~FieldtypeSettings() override;

    Mode mode() const;

signals:
    // Declared for listeners of field-type renames; nothing renames here yet.
    void fieldTypeNameChanged(int id);

public slots:
    void actionListItemClicked(QListWidgetItem* item);

private slots:
    void createNewFieldType(const QString& name);
    void actionEditReady(const QStringList& fields, int id);
    void addAction();
    void deleteActions();
    void setAddOrModifyMode();
    void setDeleteMode();
    void dbSyncFinished();
    void slotKeyboardClosed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void loadActions();
    void createActionEditor();
    void loadActionEditor(int index);
    void openAction(int index);
    void buildMenu();

    Ui_FieldtypeSettings* ui;
    std::unique_ptr<FieldtypeSettingsPrivate> d;
};

#endif
