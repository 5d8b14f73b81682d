#ifndef TAVIX_CHOOSERDIALOG_H
#define TAVIX_CHOOSERDIALOG_H

#include <QDialog>

class TimeChooser;

// A dialog around the time chooser for a field that takes one date, or one date and time:
// the chooser without its start/end switch over one "Done" button. Done accepts; closing
// the dialog (Escape, the frame) leaves the field as it was.
class ChooserDialog : public QDialog
{
    Q_OBJECT

public:
    ChooserDialog(QWidget* parent, const QString& title, bool dateOnly);

    // The chooser; it and the widgets it makes beside itself go with the dialog.
    TimeChooser* chooser() const;

private:
    TimeChooser* m_chooser;
};

#endif
