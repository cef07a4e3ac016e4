#pragma once

#include <QStyle>
#include <QWidget>

class QStyleOptionSpinBox;
class QTimer;

namespace tidybook {

// A pair of up and down arrows without a text of its own: the companion of a control that shows
// the value itself (the time control). It holds an integer between minimum and maximum; by default
// a step past either end wraps around to the other, as a clock does. Pressing and holding an arrow
// repeats the step; the mouse wheel steps too. The arrows are drawn by the style as the buttons of
// a spin box, so they look native on each platform.
//
// Two signals: valueChanged() for every change of the value, stepped() only for the steps the user
// makes (or stepBy() asks for), which is the one to act on; setting the value from code never
// sends stepped().
class WBStepper final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(bool wraps READ wraps WRITE setWraps)

public:
    explicit WBStepper(QWidget *parent = nullptr);
    ~WBStepper() override;
    Q_DISABLE_COPY_MOVE(WBStepper)

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    bool wraps() const { return m_wraps; }

    // A maximum below the minimum is raised to it; the value is brought into the new range.
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);
    void setWraps(bool wraps) { m_wraps = wraps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // Clamped into the range; valueChanged() follows when the value changes.
    void setValue(int value);
    // Moves the value by steps as a click on an arrow does: wrapping around, or stopping at the
    // end when wrapping is off. stepped() follows when the value changed.
    void stepBy(int steps);

Q_SIGNALS:
    void valueChanged(int value);
    void stepped(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initStyleOption(QStyleOptionSpinBox *option) const;
    QStyle::SubControl arrowAt(const QPoint &pos) const;
    void stopRepeating();
    void repeatStep();

    int m_minimum = 0;
    int m_maximum = 99;
    int m_value = 0;
    bool m_wraps = true;
    // The arrow held down (or SC_None) and the one under the mouse.
    QStyle::SubControl m_pressed = QStyle::SC_None;
    QStyle::SubControl m_hovered = QStyle::SC_None;
    // What a high-resolution wheel turned short of a whole notch.
    int m_wheelRemainder = 0;
    QTimer *m_repeatTimer;
};

} // namespace tidybook
