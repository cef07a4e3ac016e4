// The hour:minute control, driven as a user drives it: clicks in its fields and in the strip
// below them, typed and pasted text, Tab, Backtab and Return, and the companion stepper's arrows.
#include "ui/WBTimeControl.h"
#include "ui/WBStepper.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tidybook;

namespace {

// A window as the preferences window lays the control out: a field before it, the control with
// its stepper, a field after it. The stepper's steps set the selected field, as the window's
// action does.
class TimeControlTest : public ::testing::Test
{
protected:
    // The children are created in the order before, control, stepper, after; Qt's default Tab
    // chain follows creation order, which the Tab and Backtab test walks.
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        control = new WBTimeControl(&window);
        stepper = new WBStepper(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(stepper);
        layout->addWidget(after);
        // The stepper is attached before setDate; the strip test expects it to start at the hour,
        // 12.
        control->setStepper(stepper);
        control->setDate(QDateTime(QDate(2001, 7, 4), QTime(12, 15)));
        QObject::connect(stepper, &WBStepper::stepped, control, [this](int value) {
            // Field 1 is the minute, so a step there sets the minute; any other selection sets the
            // hour.
            if (control->selected() == 1)
                control->setMinute(value);
            else
                control->setHour(value);
        });
        QObject::connect(control, &WBTimeControl::controlTextDidEndEditing, control,
                         [this](QTime time) { notifications.push_back(time); });
        window.show();
        window.activateWindow();
        // Key clicks go to the focus widget, which needs an active window; a failed wait ends the
        // test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit *editor() const { return control->findChild<QLineEdit *>(QStringLiteral("fieldEditor")); }

    void clickField(int field) { click(control->fieldRect(field).center().toPoint()); }
    void click(QPoint at) { QTest::mouseClick(control, Qt::LeftButton, {}, at); }
    // A click in the strip below the box, in the given third of the control's width.
    void clickStrip(int third) { click(QPoint(control->width() * (2 * third + 1) / 6, control->height() - 2)); }
    void clickStepper(bool up)
    {
        // An up click lands a quarter of the way down the stepper and a down click three quarters
        // of the way down, one in each half.
        const QPoint at(stepper->width() / 2, up ? stepper->height() / 4 : stepper->height() * 3 / 4);
        QTest::mouseClick(stepper, Qt::LeftButton, {}, at);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to whichever widget has focus at that moment, so once a Tab leaves the
        // control, later keys reach the next widget.
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    }

    // Before the window: closing the window still takes what is being typed, and reports it here.
    std::vector<QTime> notifications;
    // Members are destroyed in reverse order, so the window and its children go before
    // notifications, which their teardown may still append to.
    QWidget window;
    QLineEdit *before = nullptr;
    WBTimeControl *control = nullptr;
    WBStepper *stepper = nullptr;
    QLineEdit *after = nullptr;
};

TEST(TimeControlGeometry, EightyPointsWide_FieldsAndColonWhereExpected)
{
    WBTimeControl control;
    control.resize(80, 30);
    const QRectF hour = control.fieldRect(0);
    const QRectF minute = control.fieldRect(1);
    EXPECT_DOUBLE_EQ(hour.x(), 3.5);
    EXPECT_DOUBLE_EQ(hour.width(), 32.75);
    EXPECT_DOUBLE_EQ(minute.x(), 40.25);
    EXPECT_DOUBLE_EQ(minute.width(), 32.75);
    EXPECT_DOUBLE_EQ(control.colonRect().x(), 33.25);
    EXPECT_DOUBLE_EQ(control.colonRect().width(), 6.0);
    // 3 from the top, 9 from the bottom (the caret strip and the box's lower edge).
    for (const QRectF &r : {hour, minute, control.colonRect()}) {
        EXPECT_DOUBLE_EQ(r.y(), 3.0);
        // A height of 30, minus 3 above and 9 below, leaves 18 for the fields and the colon.
        EXPECT_DOUBLE_EQ(r.height(), 18.0);
    }
}

TEST_F(TimeControlTest, ClickThenTypeSeven_ReplacesTheHourAndNotifies)
{
    // Captures the log during the test at the default level 5, to check the control's messages.
    const test::LogCapture log;
    clickField(0);
    ASSERT_TRUE(control->isUsingFieldEditor());
    // A click selects the whole field text, so the typed digit replaces it.
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("12"));
    QTest::keyClicks(editor(), QStringLiteral("7"));
    key(Qt::Key_Return);

    EXPECT_FALSE(control->isUsingFieldEditor());
    // The field is padded to two digits, so 7 is shown as 07.
    EXPECT_EQ(control->fieldText(0), QStringLiteral("07"));
    EXPECT_EQ(control->hour(), 7);
    EXPECT_EQ(control->date(), QDateTime(QDate(2001, 7, 4), QTime(7, 15)));
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0], QTime(7, 15));
    EXPECT_TRUE(log.contains(QStringLiteral("WBTimeControl is editing cell 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("Value accepted.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Setting hour in WBTimeControl to 7")));
}

// Typed into the hour field (whole text selected first), then Return.
struct TypingCase
{
    const char *typed;
    const char *shown;
    bool notified;
};

// Names each case by its typed text in gtest output, and the empty case as nothing.
void PrintTo(const TypingCase &c, std::ostream *os) { *os << (*c.typed ? c.typed : "nothing"); }

class TypingTest : public TimeControlTest, public ::testing::WithParamInterface<TypingCase>
{};

TEST_P(TypingTest, TypedThenReturn_ShowsWhatWasTaken)
{
    const TypingCase c = GetParam();
    clickField(0);
    QTest::keyClicks(editor(), QString::fromLatin1(c.typed));
    key(Qt::Key_Return);
    EXPECT_FALSE(control->isUsingFieldEditor());
    EXPECT_EQ(control->fieldText(0), QString::fromLatin1(c.shown));
    // A refused entry leaves the shown text at 12, so the hour must stay 12 too.
    EXPECT_EQ(control->hour(), QString::fromLatin1(c.shown).toInt());
    EXPECT_EQ(notifications.size(), c.notified ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypingTest,
                         ::testing::Values(TypingCase{"7", "07", true},          // replaces the selection
                                           TypingCase{"23", "23", true},         // the maximum
                                           TypingCase{"123", "12", true},        // nothing typed after two
                                           TypingCase{"1a:-", "01", true},       // only digits
                                           TypingCase{"24", "12", false},        // above the maximum
                                           TypingCase{"", "12", true}));         // nothing typed

TEST_F(TimeControlTest, TwentyFiveThenTab_NotTakenButTheMinuteIsEdited)
{
    const test::LogCapture log;
    clickField(0);
    QTest::keyClicks(editor(), QStringLiteral("25"));
    key(Qt::Key_Tab);

    // 25 exceeds 23 and is refused, yet Tab still moves editing on to the minute, with its text
    // selected.
    EXPECT_EQ(control->hour(), 12);
    EXPECT_EQ(control->fieldText(0), QStringLiteral("12"));
    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("Value not accepted.")));
    EXPECT_TRUE(control->isUsingFieldEditor());
    EXPECT_EQ(control->selected(), 1);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("15"));
}

TEST_F(TimeControlTest, TabAndBacktab_WalkTheFieldsAndTheWindow)
{
    before->setFocus();
    key(Qt::Key_Tab);
    ASSERT_TRUE(control->isUsingFieldEditor());
    EXPECT_EQ(control->selected(), 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(control->selected(), 1);
    // The third Tab leaves the control and lands on after, passing over the stepper.
    key(Qt::Key_Tab);
    EXPECT_FALSE(control->isUsingFieldEditor());
    EXPECT_EQ(QApplication::focusWidget(), after);

    key(Qt::Key_Backtab);
    ASSERT_TRUE(control->isUsingFieldEditor());
    EXPECT_EQ(control->selected(), 1);
    // Shift+Tab acts as Backtab.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(control->selected(), 0);
    key(Qt::Key_Backtab);
    EXPECT_FALSE(control->isUsingFieldEditor());
    EXPECT_EQ(QApplication::focusWidget(), before);
    // Nothing was typed, yet each field left took its (unchanged) value.
    EXPECT_EQ(notifications.size(), 4u);
    EXPECT_EQ(control->time(), QTime(12, 15));
}

TEST_F(TimeControlTest, Return_SendsActivatedOrGoesOnToTheWindow)
{
    int activations = 0;
    int returnsReachingWindow = 0;
    struct ReturnCounter : QObject
    {
        int *count;
        explicit ReturnCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Counts only the Return presses that reach the window, that is, the ones the control
            // let go.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
                ++*count;
            return false;
        }
    } counter(&returnsReachingWindow);
    window.installEventFilter(&counter);

    clickField(1);
    key(Qt::Key_Return);
    EXPECT_FALSE(control->isUsingFieldEditor());
    // With nothing connected to activated, the control lets Return go on to the window.
    EXPECT_EQ(returnsReachingWindow, 1);

    QObject::connect(control, &WBTimeControl::activated, control, [&activations] { ++activations; });
    clickField(1);
    key(Qt::Key_Return);
    EXPECT_FALSE(control->isUsingFieldEditor());
    EXPECT_EQ(activations, 1);
    // Once activated has a receiver, the control uses up Return, and the window's count stays at
    // 1.
    EXPECT_EQ(returnsReachingWindow, 1);
}

TEST_F(TimeControlTest, Paste_RefusedUnlessAllDigitsInPlaceOfTheSelection)
{
    const struct
    {
        const char *clipboard;
        const char *result;
    } cases[] = {{"1:2", "12"}, {"a", "12"}, {"4 ", "12"}, {"5", "5"}, {"45", "45"}, {"123", "123"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clipboard);
        clickField(0);
        QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor()->text(), QString::fromLatin1(c.result));
        // Ends editing between cases so that the next click starts a fresh edit of 12.
        control->editOff();
    }
    // Pasting behind the two digits is refused too.
    clickField(0);
    // End clears the selection and puts the caret after 12.
    key(Qt::Key_End);
    QApplication::clipboard()->setText(QStringLiteral("3"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor()->text(), QStringLiteral("12"));
}

TEST_F(TimeControlTest, DigitsTypedInFrontWithoutEnd_NeverTakenAsZero)
{
    // Typing keeps being allowed in front of the second character; a number far beyond any int
    // is not taken (it must not read as 0).
    clickField(1);
    // Fourteen 9s typed in front of 15 give a 16-digit number, beyond the range of an int.
    for (int i = 0; i < 14; ++i) {
        key(Qt::Key_Home);
        QTest::keyClicks(editor(), QStringLiteral("9"));
    }
    EXPECT_GT(editor()->text().size(), 10);
    control->commitEditing();
    // The overlong text is refused, so the minute stays 15 and nothing is notified.
    EXPECT_EQ(control->minute(), 15);
    EXPECT_TRUE(notifications.empty());
}

TEST_F(TimeControlTest, OutOfRangeValues_ChangeNothing)
{
    const QDateTime was = control->date();
    control->setSelected(1);
    // -1, 60 and 1000 lie outside both ranges; 24 is then tried for the hour alone.
    for (const int value : {-1, 60, 1000}) {
        control->setMinute(value);
        control->setHour(value);
    }
    control->setHour(24);
    control->setSelected(2);
    // Only 0 and 1 are fields, so both calls leave field 1 selected.
    control->setSelected(-1);
    EXPECT_EQ(control->date(), was);
    EXPECT_EQ(control->fieldText(0), QStringLiteral("12"));
    EXPECT_EQ(control->fieldText(1), QStringLiteral("15"));
    EXPECT_EQ(control->selected(), 1);
    // The stepper shows the minute, because that is the selected field.
    EXPECT_EQ(stepper->value(), 15);
}

// How dark the strip below the box is under a field (the caret is gray; the background light).
int caretInkUnder(WBTimeControl *control, int field)
{
    const QImage image = control->grab().toImage();
    const int x = int(control->fieldRect(field).center().x());
    int ink = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int y = control->height() - 5; y < control->height(); ++y)
            ink += 255 - qGray(image.pixel(x + dx, y));
    return ink;
}

TEST_F(TimeControlTest, ClicksInTheStrip_ChooseTheStepperField)
{
    // At the start the hour carries the caret, so more ink lies under field 0.
    ASSERT_GT(caretInkUnder(control, 0), caretInkUnder(control, 1));
    EXPECT_EQ(stepper->maximum(), 23);
    EXPECT_EQ(stepper->value(), 12);

    // Third 1 is the middle of the control; the test expects it to choose the minute and to give
    // the stepper a range of 0 to 59.
    clickStrip(1);
    EXPECT_EQ(control->selected(), 1);
    EXPECT_GT(caretInkUnder(control, 1), caretInkUnder(control, 0));
    EXPECT_EQ(stepper->minimum(), 0);
    EXPECT_EQ(stepper->maximum(), 59);
    EXPECT_EQ(stepper->value(), 15);

    clickStrip(2);
    EXPECT_EQ(control->selected(), 1);
    EXPECT_EQ(stepper->maximum(), 59);

    // A click in the strip changes the stepper's field without opening the field editor.
    clickStrip(0);
    EXPECT_EQ(control->selected(), 0);
    EXPECT_EQ(stepper->maximum(), 23);
    EXPECT_EQ(stepper->value(), 12);
    EXPECT_FALSE(control->isUsingFieldEditor());
}

TEST_F(TimeControlTest, StepperArrows_ChangeTheSelectedFieldAndWrap)
{
    clickStepper(true);
    // The hour is selected after setup, so the up arrow adds an hour: 12:15 becomes 13:15.
    EXPECT_EQ(control->time(), QTime(13, 15));
    EXPECT_EQ(control->fieldText(0), QStringLiteral("13"));

    control->setSelected(1);
    clickStepper(false);
    EXPECT_EQ(control->time(), QTime(13, 14));
    control->setMinute(59);
    clickStepper(true);
    // Up from 59 wraps to 0 without carrying into the hour.
    EXPECT_EQ(control->time(), QTime(13, 0));

    // Up and Down on the control act as the arrows.
    control->setFocus();
    key(Qt::Key_Down);
    // Down from 0 wraps to 59.
    EXPECT_EQ(control->time(), QTime(13, 59));
}

TEST_F(TimeControlTest, Typing_MovesTheStepperAndAStepEndsTheEdit)
{
    clickField(0);
    QTest::keyClicks(editor(), QStringLiteral("1"));
    // The stepper follows the digits as they are typed: 1, then 19.
    EXPECT_EQ(stepper->value(), 1);
    QTest::keyClicks(editor(), QStringLiteral("9"));
    EXPECT_EQ(stepper->value(), 19);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    QTest::keyClicks(editor(), QStringLiteral("25"));
    EXPECT_EQ(stepper->value(), 12); // back where the control left it
    EXPECT_EQ(control->hour(), 12);

    clickStepper(true);
    EXPECT_FALSE(control->isUsingFieldEditor());
    // A step ends the edit and moves on from the committed hour 12 to 13.
    EXPECT_EQ(control->time(), QTime(13, 15));
    EXPECT_EQ(control->fieldText(0), QStringLiteral("13"));
}

TEST_F(TimeControlTest, CommitEditing_TakesTheTypedValueOrKeepsTheTime)
{
    clickField(1);
    QTest::keyClicks(editor(), QStringLiteral("4"));
    control->commitEditing();
    EXPECT_FALSE(control->isUsingFieldEditor());
    // 4 is taken as minute 4 and shown padded as 04.
    EXPECT_EQ(control->time(), QTime(12, 4));
    EXPECT_EQ(control->fieldText(1), QStringLiteral("04"));
    ASSERT_EQ(notifications.size(), 1u);

    clickField(1);
    QTest::keyClicks(editor(), QStringLiteral("75"));
    control->commitEditing();
    EXPECT_FALSE(control->isUsingFieldEditor());
    // 75 is above 59, so the time and text keep 04 and no second notification is sent.
    EXPECT_EQ(control->time(), QTime(12, 4));
    EXPECT_EQ(control->fieldText(1), QStringLiteral("04"));
    EXPECT_EQ(notifications.size(), 1u);

    control->commitEditing(); // nothing being edited
    EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(TimeControlTest, ClickingElsewhere_TakesTheTypedValue)
{
    clickField(0);
    QTest::keyClicks(editor(), QStringLiteral("8"));
    // Clicking the minute commits the typed 8 before the minute's own edit begins.
    clickField(1);
    EXPECT_EQ(control->hour(), 8);
    EXPECT_EQ(control->selected(), 1);
    ASSERT_TRUE(control->isUsingFieldEditor());
    QTest::keyClicks(editor(), QStringLiteral("30"));
    // Clicking another widget commits 30, which sends the second notification.
    QTest::mouseClick(after, Qt::LeftButton);
    EXPECT_FALSE(control->isUsingFieldEditor());
    EXPECT_EQ(control->time(), QTime(8, 30));
    EXPECT_EQ(notifications.size(), 2u);
}

TEST_F(TimeControlTest, SetDate_EndsEditingAndMovesTheStepper)
{
    clickField(0);
    QTest::keyClicks(editor(), QStringLiteral("3"));
    control->setDate(QDateTime(QDate(2001, 7, 4), QTime(18, 45)));
    EXPECT_FALSE(control->isUsingFieldEditor());
    EXPECT_EQ(control->fieldText(0), QStringLiteral("18"));
    EXPECT_EQ(control->fieldText(1), QStringLiteral("45"));
    EXPECT_EQ(stepper->value(), 18);
    // The typed 3 is dropped without a notification, and the stepper shows 18 because the hour is
    // selected.
    EXPECT_TRUE(notifications.empty());
    // The stepper goes on from the new time, not from the old one.
    clickStepper(true);
    EXPECT_EQ(control->time(), QTime(19, 45));
}

TEST(TimeControlDate, HourSkippedByDaylightSaving_StillShownAndAnswered)
{
    // The test time zone (Europe/Berlin) skips 02:00-03:00 on 28 March 2021.
    WBTimeControl control;
    control.setDate(QDateTime(QDate(2021, 3, 28), QTime(1, 30)));
    // 02:30 does not exist on that day in the test time zone; the control still holds hour 2, and
    // the date stays valid and on the 28th.
    control.setHour(2);
    EXPECT_TRUE(control.date().isValid());
    EXPECT_EQ(control.hour(), 2);
    EXPECT_EQ(control.minute(), 30);
    EXPECT_EQ(control.fieldText(0), QStringLiteral("02"));
    EXPECT_EQ(control.date().date(), QDate(2021, 3, 28));
}

TEST(TimeControlLook, CrispAtDoubleScale)
{
    // At twice the scale the bevel's lines fill whole device pixels: the outer top edge is one
    // point (two pixels) of the same dark gray, with white right below it.
    WBTimeControl control;
    control.resize(80, 30);
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    control.render(&image);
    // The image is 160 by 60 pixels for the 80 by 30 control, so pixel rows 0 and 1 together make
    // up its top one-point line.
    const QRgb dark = image.pixel(80, 0);
    EXPECT_EQ(image.pixel(80, 1), dark);
    EXPECT_LT(qGray(dark), 100);
    EXPECT_EQ(image.pixel(80, 4), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(0, 20), dark); // outer left edge
}

} // namespace
