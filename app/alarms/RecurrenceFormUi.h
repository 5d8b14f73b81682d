/*
 * Declares the bundle of widget pointers that the recurrence editor works through. The class is no
 * QObject and owns nothing: the pointers are null until setupUi() fills them, and the widgets then
 * live and die with the form passed to it. Forward declarations are enough here, so code that uses
 * a widget must include its header.
 */
#ifndef TAVIX_RECURRENCEFORMUI_H
#define TAVIX_RECURRENCEFORMUI_H

class QGridLayout;
class QLabel;
class QStackedWidget;
class QWidget;
class TextureButton;

// The recurrence editor's fixed widgets: the switch, the every-N and kind choosers, the
// range buttons and the four pattern pages. The buttons of the week page and the day
// grid are added by the editor itself.
class Ui_RecurrenceForm
{
public:
    QGridLayout* gridLayout = nullptr;
    TextureButton* enableButton = nullptr;
    QLabel* label = nullptr;
    TextureButton* repeatEveryButton = nullptr;
    TextureButton* recurrenceButton = nullptr;
    QLabel* label_2 = nullptr;
    TextureButton* fromDateButton = nullptr;
    QLabel* label_3 = nullptr;
    TextureButton* toDateButton = nullptr;
    QLabel* label_4 = nullptr;
    // Holds dayPage, weekPage, monthPage and yearPage at indexes 0 to 3.
    QStackedWidget* recurrenceStacketWidget = nullptr;
    QWidget* dayPage = nullptr;
    QWidget* weekPage = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QStackedWidget* weekStackedWidget = nullptr;
    QWidget* monthPage = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    TextureButton* monthDaysButton = nullptr;
    TextureButton* monthPatternButton = nullptr;
    // Holds monthDaysPage at index 0 and monthPatternPage at index 1.
    QStackedWidget* monthStackedWidget = nullptr;
    QWidget* monthDaysPage = nullptr;
    QWidget* monthPatternPage = nullptr;
    TextureButton* patternFirstDayButton = nullptr;
    TextureButton* patternSecondDayButton = nullptr;
    TextureButton* patternThirdDayButton = nullptr;
    TextureButton* patternFourthDayButton = nullptr;
    TextureButton* patternMonButton = nullptr;
    TextureButton* patternTueButton = nullptr;
    TextureButton* patternWedButton = nullptr;
    TextureButton* patternThuButton = nullptr;
    TextureButton* patternFriButton = nullptr;
    TextureButton* patternSatButton = nullptr;
    TextureButton* patternSunButton = nullptr;
    TextureButton* patternLastDayButton = nullptr;
    QWidget* yearPage = nullptr;

    // Call this before touching any member and before retranslateUi(), which does not check for
    // null.
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

#endif
