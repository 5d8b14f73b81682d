#include "PickerLook.h"

#include "ThemeFont.h"

#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QStyledItemDelegate>

namespace {

// Rows of at least a finger's height, as narrow as the list so that long entries elide.
class PickerRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return QSize(1, qMax(PickerLook::RowHeight, natural.height()));
    }
};

const char* const ListStyleSheet =
    "QListWidget {border: none; outline: none; }"
    "QListWidget::item {padding: 0px 16px; border-bottom: 1px solid rgba(255, 255, 255, 40); }"
    "QListWidget::item:selected {background-color: rgb(255, 168, 0); color: rgb(42, 22, 0); }";

const char* const MenuStyleSheet = "QMenu {background-color: rgb(22, 28, 36); border: 1px solid rgb(140, 151, 167); }"
                                   "QMenu::item {color: rgb(235, 238, 242); padding: 22px 40px; min-width: 240px; }"
                                   "QMenu::item:selected {background-color: rgb(255, 168, 0); color: rgb(42, 22, 0); }";

} // namespace

namespace PickerLook {

void applyTo(QListWidget* list)
{
    list->setFont(ThemeFont::font(PointSize));
    list->setItemDelegate(new PickerRowDelegate(list));
    list->setStyleSheet(QString::fromLatin1(ListStyleSheet));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
    list->setUniformItemSizes(true);
}

void applyTo(QMenu* menu)
{
    menu->setFont(ThemeFont::font(PointSize));
    menu->setStyleSheet(QString::fromLatin1(MenuStyleSheet));
}

void fitWindow(QWidget* window, QListWidget* list)
{
    int rows = 0;
    for (int i = 0; i < list->count(); ++i)
        rows += list->item(i)->isHidden() ? 0 : 1;
    const QMargins margins = window->layout() ? window->layout()->contentsMargins() : QMargins();
    const int height = qBound(RowHeight, rows * RowHeight + 2 * list->frameWidth() + margins.top() + margins.bottom(),
                              MaxHeight);
    window->resize(Width, height);
}

} // namespace PickerLook
