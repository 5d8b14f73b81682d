// The pages under the field row: which one a field shows, and the quick actions and
// provider values offered in the two tables.
#include "Clock.h"
#include "ContactReach.h"
#include "FieldValueSource.h"
#include "FormView.h"
#include "FormViewPrivate.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "QContact.h"
#include "TimeChooser.h"
#include "Todo.h"
#include "ui_FormView.h"

#include <QAbstractScrollArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QUrl>

#include <algorithm>

using QtMobility::QContact;

namespace {

// Where fillList keeps a cell's QContact beside its label and where setFieldText finds it again.
const int ContactRole = Qt::UserRole + 10;
const int RowHeight = 62;

// The numbers are at once field types, as fieldTypeAt returns them, and page positions in
// stackedWidget: showFieldPage passes the type straight to setCurrentIndex, so neither side can be
// renumbered alone.
enum Page { ActionsPage = 0, ValuesPage = 1, ChooserPage = 2 };

// Stands for a date that is not set; pageChanged compares with it so that the chooser is not sent
// to 1990.
QDateTime noDate()
{
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// Puts the texts into a new two-column model on the table: text n in row n / 2, column
// n % 2, an empty disabled cell after an odd count. The table's earlier model goes.
QStandardItemModel* fillTable(QTableView* table, const QStringList& texts)
{
    // The table as parent marks the model as one made here, which the deletion test below relies
    // on.
    auto* model = new QStandardItemModel(0, 2, table);
    for (int n = 0; n < texts.size(); ++n) {
        auto* item = new QStandardItem(texts.at(n));
        item->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
        model->setItem(n / 2, n % 2, item);
    }
    // Three texts fill (0,0), (0,1) and (1,0); the filler lands in row 3 / 2 = 1, column 1. Its
    // text is empty, which setFieldText takes as nothing to choose.
    if (texts.size() % 2 == 1) {
        auto* filler = new QStandardItem;
        filler->setEnabled(false);
        model->setItem(texts.size() / 2, 1, filler);
    }
    // Fetched before setModel, which swaps the model without deleting the old one. The deferred
    // deletion lets a slot that still holds one of the old model's indexes finish.
    QAbstractItemModel* old = table->model();
    table->setModel(model);
    if (old && old->parent() == table)
        old->deleteLater();
    // Sizes are set after setModel because the headers have sections only for the columns and rows
    // of the model they show.
    for (int column = 0; column < 2; ++column)
        table->setColumnWidth(column, table->width() / 2);
    for (int row = 0; row < model->rowCount(); ++row)
        table->setRowHeight(row, RowHeight);
    return model;
}

bool isContact(const QVariant& value)
{
    return value.userType() == qMetaTypeId<QContact>();
}

} // namespace

void FormView::fillActionsTable(const QStringList& names)
{
    fillTable(ui->actionsTableView, names);
}

// Shows the page for the type of the field at index and publishes its guide and scroll area as
// properties. A type outside 0 to 2 gets the actions page with an emptied table and the general
// guide; it has no scroll area, so the scrollArea property stays as it was.
void FormView::showFieldPage(int index)
{
    const int type = ui->mfew->fieldTypeAt(index);
    QAbstractScrollArea* scrollArea = nullptr;
    QString help = QStringLiteral("qrc:/guide/screens/between_newform_reports.qml");
    switch (type) {
    case ActionsPage:
        help = QStringLiteral("qrc:/guide/screens/new_form.qml");
        scrollArea = ui->actionsTableView;
        break;
    case ValuesPage:
        scrollArea = ui->whoTableView;
        break;
    case ChooserPage:
        // The chooser may stand on the end date: its guide is the end's.
        help = ui->timeChooserWidget->state() == TimeChooser::ToEditing
            ? QStringLiteral("qrc:/guide/screens/reports-end.qml")
            : QStringLiteral("qrc:/guide/screens/reports.qml");
        scrollArea = ui->timeChooserWidget->findChild<QAbstractScrollArea*>();
        break;
    default:
        break;
    }
    if (type >= ActionsPage && type <= ChooserPage) {
        ui->stackedWidget->setCurrentIndex(type);
    } else {
        ui->stackedWidget->setCurrentIndex(ActionsPage);
        fillTable(ui->actionsTableView, QStringList());
    }
    setProperty("HelpOverlayQmlFile", QUrl(help));
    if (scrollArea)
        setProperty("scrollArea", QVariant::fromValue(scrollArea));
}

void FormView::nthLineEditClicked(int index)
{
    if (index < 0)
        return;
    // Selected before the page is shown, since pageChanged and the loading methods take the type
    // from the selected field, not from an index.
    ui->mfew->selectLineEdit(index);
    showFieldPage(index);
    LineEdit* current = ui->mfew->lineEditAt(ui->mfew->selectedIndex());
    if (current && ui->mfew->fieldTypeAt(index) == ChooserPage && !current->text().isEmpty()) {
        selectWhenLineEditStartOrEndDate();
        current->pulseUp();
    }
}

void FormView::whenLineEditSelected()
{
    LineEdit* current = ui->mfew->lineEditAt(ui->mfew->selectedIndex());
    if (!current)
        return;
    if (!current->text().isEmpty())
        selectWhenLineEditStartOrEndDate();
    current->pulseUp();
}

// Goes by the side of the " - " on which the position falls. With the separator at 10, position 4
// while the end is edited, or 15 while it is not, calls switchEditing; 4 on the start, 15 on the
// end, and 11 or 12 in either state only scroll to the top. A date without a separator only
// scrolls too.
void FormView::repeatedlyWhenLineEditSelected(int position)
{
    if (d->todo) {
        TimeChooser* chooser = ui->timeChooserWidget;
        const QString text = d->todo->readableDate();
        const int b = text.indexOf(QStringLiteral(" - "));
        const bool editingEnd = chooser->state() == TimeChooser::ToEditing;
        if (b < 0)
            chooser->scrollToTop();
        else if (b >= position && editingEnd)
            chooser->switchEditing();
        else if (position < b + 3 || editingEnd)
            chooser->scrollToTop();
        else
            chooser->switchEditing();
    }
    whenLineEditSelected();
}

// The page number is ignored: the selected field's type decides what is refreshed, so the
// selection must be up to date by now.
void FormView::pageChanged(int)
{
    const int type = ui->mfew->fieldTypeAt(ui->mfew->selectedIndex());
    if (type == ActionsPage) {
        ui->actionsTableView->verticalScrollBar()->setValue(0);
    } else if (type == ValuesPage) {
        ui->whoTableView->verticalScrollBar()->setValue(0);
        getAllValues();
    } else if (type == ChooserPage && d->todo) {
        TimeChooser* chooser = ui->timeChooserWidget;
        const QDateTime start = d->todo->startDate(Tavix::Stored);
        const QDateTime end = d->todo->endDate(Tavix::Stored);
        if (chooser->state() == TimeChooser::ToEditing) {
            if (end != noDate())
                chooser->selectDateTime(end);
        } else {
            if (start != noDate())
                chooser->selectDateTime(start);
            // Today as a whole day, exactly 00:00 to 23:59, also goes through the Today button's
            // handler; an end at 23:59:30 would not match.
            const QDate today = Tavix::Clock::currentDate();
            if (start.date() == today && end.date() == today && start.time() == QTime(0, 0)
                && end.time() == QTime(23, 59))
                chooser->todayButtonClicked();
        }
    }
}

void FormView::loadFieldValues(const QString& prefix)
{
    const int type = ui->mfew->fieldTypeAt(ui->mfew->selectedIndex());
    if (type == 1 || type == 3) {
        fillList(offeredValues(type, prefix));
    } else if (type == ActionsPage) {
        // The typed text is matched literally: "(" or "." are letters like any other.
        QStringList matches;
        for (const QString& name : qAsConst(d->actionNames)) {
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                matches.append(name);
        }
        // Nothing begins with the typed text: the field loses its typed state and the table below
        // is left empty.
        if (matches.isEmpty())
            ui->mfew->setSelectedFieldUntyped();
        std::sort(matches.begin(), matches.end());
        fillTable(ui->actionsTableView, matches);
    }
}

// Offers the values without a prefix. For a type other than 1 or 3 it empties the values table,
// and fillList then also marks the selected field untyped.
void FormView::getAllValues()
{
    const int type = ui->mfew->fieldTypeAt(ui->mfew->selectedIndex());
    if (type == 1 || type == 3)
        fillList(offeredValues(type, QString()));
    else
        fillList(QVariantList());
}

QVariantList FormView::offeredValues(int fieldType, const QString& prefix) const
{
    QVariantList values = FieldValueSource::values(fieldType, prefix);
    // Only the contacts the task's action can reach: a call without a number or a mail
    // without an address could only fail.
    QString action;
    // The first action field with a text decides; without one, reachable is asked with an empty
    // action.
    for (int i = 0; i < ui->mfew->lineEditCount() && action.isEmpty(); ++i) {
        if (ui->mfew->fieldTypeAt(i) == ActionsPage)
            action = ui->mfew->lineEditAt(i)->text();
    }
    // remove_if keeps the order of the values that stay, and a value that is not a contact passes
    // untested.
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&action](const QVariant& value) {
                                    return isContact(value)
                                        && !ContactReach::reachable(value.value<QContact>(), action);
                                }),
                 values.end());
    return values;
}

void FormView::fillList(const QVariantList& values)
{
    d->fieldValues = values;
    // Contacts by label (upper case before lower case), ahead of the other values, which
    // keep their order.
    std::stable_sort(d->fieldValues.begin(), d->fieldValues.end(), [](const QVariant& a, const QVariant& b) {
        // Two values that are not contacts compare as equal both ways, and so the stable sort
        // leaves them in the provider's order.
        const bool ca = isContact(a);
        const bool cb = isContact(b);
        if (ca != cb)
            return ca;
        return ca && a.value<QContact>().displayLabel() < b.value<QContact>().displayLabel();
    });

    // A value that is neither a contact nor convertible to a string gets no label, so fieldValues
    // can be longer than the table and its positions need not match the cells.
    QStringList labels;
    QList<QContact> contacts;
    for (const QVariant& value : qAsConst(d->fieldValues)) {
        if (isContact(value)) {
            const QContact contact = value.value<QContact>();
            labels.append(contact.displayLabel());
            contacts.append(contact);
        } else if (value.canConvert<QString>()) {
            labels.append(value.toString());
        }
    }
    if (labels.isEmpty())
        ui->mfew->setSelectedFieldUntyped();

    QStandardItemModel* model = fillTable(ui->whoTableView, labels);
    // Equal sizes mean that every label is a contact's, so contact n belongs to cell n. Two
    // contacts and one string give 2 against 3: no cell gets a contact, and choosing one sets only
    // its text.
    if (contacts.size() == labels.size()) {
        for (int n = 0; n < contacts.size(); ++n)
            model->item(n / 2, n % 2)->setData(QVariant::fromValue(contacts.at(n)), ContactRole);
    }
}

void FormView::setFieldText(const QModelIndex& index)
{
    // Null when no signal led here, hence the test before the selection is cleared.
    auto* table = qobject_cast<QTableView*>(sender());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        if (table)
            table->clearSelection();
        return;
    }
    // Cells filled without a contact, the quick actions among them, give an invalid value here and
    // set only the text.
    const QVariant contact = index.data(ContactRole);
    if (isContact(contact))
        ui->mfew->setFieldValue(0, QVariant::fromValue(uint(contact.value<QContact>().localId())));
    ui->mfew->setLineEditField(text);
}
