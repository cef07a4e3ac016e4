#pragma once

#include <QDateTime>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTime>
#include <QWidget>

#include <array>

class QLineEdit;

namespace tidybook {

class WBStepper;

// The highest value of each field of the time control: 23 for the hour, 59 for the minute. The
// lowest is 0 for both.
inline constexpr std::array<int, 2> WBTimeControlMax{23, 59};

// A time of day as two two-digit fields, hour and minute, separated by a colon inside a bevelled
// white box. A small caret below the box marks the field that the companion stepper acts on
// (`selected`: 0 hour, 1 minute). A click in a field edits it in place through a line editor laid
// over the field; only digits can be typed, at most two in front of the end, and a number above
// the field's maximum is not taken when editing ends. When a typed value is taken,
// controlTextDidEndEditing() tells whoever listens.
//
// The value is a date and time of which only the hour and minute are used; the rest (and its
// time zone) is kept as given.
//
// The stepper belongs to the window: the control only sets its range and value to those of the
// selected field; the window acts on the stepper's steps (setHour/setMinute on the selected field).
//
// Keyboard: Tab goes from the hour to the minute and then on to the next widget of the window,
// Backtab the other way; Return ends editing and sends activated(); Up and Down step the stepper.
class WBTimeControl final : public QWidget
{
    Q_OBJECT

public:
    explicit WBTimeControl(QWidget *parent = nullptr);
    ~WBTimeControl() override;
    Q_DISABLE_COPY_MOVE(WBTimeControl)

    // A copy of the value.
    QDateTime date() const { return m_currentDate; }
    // An equal date (same moment, same time of day) changes nothing; an invalid one is ignored.
    // Otherwise editing ends without taking what was typed, and the new hour and minute show.
    void setDate(const QDateTime &date);
    QTime time() const { return QTime(hour(), minute()); }

    int hour() const;
    int minute() const;
    // Values outside 0 to the field's maximum are ignored. When the field is being edited, its
    // editor shows the new value and editing ends.
    void setHour(int hour);
    void setMinute(int minute);

    // The field the stepper acts on. setSelected gives the stepper the field's range and value
    // and moves the caret; values other than 0 and 1 are ignored.
    int selected() const { return m_selected; }
    void setSelected(int field);

    // The companion stepper (not owned; may be none). Takes the selected field's range and value.
    void setStepper(WBStepper *stepper);

    // Starts editing a field (0 or 1): its editor appears with the whole text selected, so that
    // typing replaces it. The field becomes the selected one.
    void editCell(int field);
    // Ends editing without taking the typed text: the field shows the control's value again.
    void editOff();
    // Ends editing as leaving the field does: the typed value is taken when it is in range
    // (controlTextDidEndEditing() follows), otherwise the field keeps the control's value.
    // Nothing happens when no field is being edited. Windows call this before reading the time.
    void commitEditing();
    bool isUsingFieldEditor() const { return m_isUsingFieldEditor; }

    // Where each field (0 hour, 1 minute) and the colon are drawn, in the widget's coordinates.
    QRectF fieldRect(int field) const;
    // What a field shows (its value as two digits; empty for a field other than 0 and 1).
    QString fieldText(int field) const;
    QRectF colonRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A typed value was taken when editing a field ended. time is the control's new time.
    void controlTextDidEndEditing(QTime time);
    // Return ended the editing. When nothing is connected here, the Return key goes on to the
    // window instead (so that a dialog's default button fires).
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TextMovement { None, Return, Tab, Backtab };

    void layoutFields();
    // Asked by the field editor about every change the user makes to its text: whether the
    // change of length characters at location by replacement (giving resultingText) may stand.
    bool shouldChangeText(int location, int length, const QString &replacement, const QString &resultingText);
    // Takes the editor's number into the selected field when it is in range.
    bool acceptNewValueInSelectedCell();
    // Ends the editing that the editor reports (by Tab, Return, leaving the field...). Answers
    // whether the movement was handled (false: a Return nobody listens to goes on to the window).
    bool textDidEndEditing(TextMovement movement);
    // Hides the editor, keeping the focus on the control when the editor had it.
    void closeFieldEditor();
    void showField(int field, int value);
    void setField(int field, int value);
    int fieldValue(int field) const;

    // The value; only its hour and minute are used.
    QDateTime m_currentDate;
    // What each field shows ("%02d" of its value).
    std::array<QString, 2> m_cells;
    std::array<QRectF, 2> m_rects;
    QRectF m_colonRects;
    int m_selected = 0;
    bool m_isUsingFieldEditor = false;
    QPointer<WBStepper> m_stepper;
    // The last value the control gave the stepper: where the stepper goes back to when the number
    // being typed is out of range.
    int m_stepperMidValue = 0;
    // The editor laid over a field while it is edited (a child, hidden otherwise).
    QLineEdit *m_fieldEditor;
};

} // namespace tidybook
