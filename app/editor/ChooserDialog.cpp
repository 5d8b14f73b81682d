/*
 * Puts a time chooser above a single button and ties that button to accept(). The dialog keeps no
 * date of its own: a caller checks for the accepted result and reads the value from chooser()
 * while the dialog still exists.
 */
#include "ChooserDialog.h"

#include "Dialogs.h"
#include "ThemeFont.h"
#include "TimeChooser.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A lower bound only; the layout may make the button larger.
const QSize DoneButtonSize(160, 56);

} // namespace

ChooserDialog::ChooserDialog(QWidget* parent, const QString& title, bool dateOnly)
    : QDialog(parent)
    , m_chooser(new TimeChooser(this))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_chooser->setDateOnly(dateOnly);
    m_chooser->switcherEnabled(false);
    m_chooser->switcherVisible(false);
    m_chooser->setState(TimeChooser::OnlyFromEditing);
    layout->addWidget(m_chooser);
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    QPushButton* done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("doneButton"));
    // A button for a finger, in the chooser's type, themed as the program's dialogs.
    buttons->setStyleSheet(Dialogs::styleSheet());
    done->setFont(ThemeFont::font(16));
    done->setMinimumSize(DoneButtonSize);
    // As the default button it is also pressed by Enter.
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

TimeChooser* ChooserDialog::chooser() const
{
    return m_chooser;
}
