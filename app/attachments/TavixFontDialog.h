#ifndef TAVIX_TAVIXFONTDIALOG_H
#define TAVIX_TAVIXFONTDIALOG_H

#include <QDialog>
#include <QFont>

class QFontComboBox;
class QSpinBox;

// A small font chooser: a family, a point size from 6 to 72 and OK, which reports the
// chosen font with fontChanged().
class TavixFontDialog : public QDialog
{
    Q_OBJECT

public:
    TavixFontDialog(const QFont& font, QWidget* parent);
    ~TavixFontDialog() override;

    QFontComboBox* fontComboBox() const;
    QSpinBox* sizeSpinBox() const;
    QFont selectedFont() const;

signals:
    void fontChanged(const QFont& font);

private slots:
    void currentFontChanged(const QFont& font);
    void fontSizeChanged(int size);
    void okButtonClicked();

private:
    struct Private;
    Private* d;
};

#endif
