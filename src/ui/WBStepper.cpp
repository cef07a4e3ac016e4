#include "ui/WBStepper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace tidybook {

namespace {

// Space above and below the arrows' frame, so that the stepper lines up with the time control's
// box (which is as tall as a line of text plus this much).
constexpr int kExtraHeight = 10;
// One notch of an ordinary mouse wheel.
constexpr int kWheelNotch = 120;

} // namespace

WBStepper::WBStepper(QWidget *parent) : QWidget(parent), m_repeatTimer(new QTimer(this))
{
    // The keyboard reaches the stepper through its control (Up and Down there), so clicking the
    // arrows never takes the focus away from a field being edited.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_repeatTimer, &QTimer::timeout, this, &WBStepper::repeatStep);
}

WBStepper::~WBStepper() = default;

void WBStepper::setMinimum(int minimum) { setRange(minimum, std::max(minimum, m_maximum)); }

void WBStepper::setMaximum(int maximum) { setRange(std::min(m_minimum, maximum), maximum); }

void WBStepper::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    setValue(m_value);
    update();
}

void WBStepper::setValue(int value)
{
    const int clamped = std::clamp(value, m_minimum, m_maximum);
    if (clamped == m_value)
        return;
    m_value = clamped;
    update();
    Q_EMIT valueChanged(m_value);
}

void WBStepper::stepBy(int steps)
{
    // In 64 bits: a range spanning most of int would overflow in the arithmetic below.
    const long long span = static_cast<long long>(m_maximum) - m_minimum + 1;
    long long next = static_cast<long long>(m_value) + steps;
    if (m_wraps)
        next = m_minimum + (((next - m_minimum) % span) + span) % span;
    else
        next = std::clamp<long long>(next, m_minimum, m_maximum);
    const int before = m_value;
    setValue(static_cast<int>(next));
    if (m_value != before)
        Q_EMIT stepped(m_value);
}

QSize WBStepper::sizeHint() const
{
    // As wide as the style's spin box buttons with their frame: find where the style puts the
    // buttons in a wide box and keep their width plus the frame on both sides.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 200, fontMetrics().height() + kExtraHeight);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const int frame = std::max(0, option.rect.right() - up.right());
    return {up.width() + 2 * frame, option.rect.height()};
}

QSize WBStepper::minimumSizeHint() const { return sizeHint(); }

void WBStepper::initStyleOption(QStyleOptionSpinBox *option) const
{
    option->initFrom(this);
    option->frame = true;
    option->subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option->buttonSymbols = QAbstractSpinBox::UpDownArrows;
    QAbstractSpinBox::StepEnabled enabled;
    if (isEnabled() && (m_wraps || m_value < m_maximum))
        enabled |= QAbstractSpinBox::StepUpEnabled;
    if (isEnabled() && (m_wraps || m_value > m_minimum))
        enabled |= QAbstractSpinBox::StepDownEnabled;
    option->stepEnabled = enabled;
    if (m_pressed != QStyle::SC_None) {
        option->activeSubControls = m_pressed;
        option->state |= QStyle::State_Sunken;
    } else {
        option->activeSubControls = m_hovered;
        if (m_hovered != QStyle::SC_None)
            option->state |= QStyle::State_MouseOver;
    }
}

QStyle::SubControl WBStepper::arrowAt(const QPoint &pos) const
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QStyle::SubControl control = style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, pos, this);
    if (control == QStyle::SC_SpinBoxUp || control == QStyle::SC_SpinBoxDown)
        return control;
    // Between or beside the arrows: the nearer half.
    if (!rect().contains(pos))
        return QStyle::SC_None;
    return pos.y() < height() / 2 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
}

void WBStepper::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, this);
}

void WBStepper::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    m_pressed = arrowAt(event->position().toPoint());
    if (m_pressed == QStyle::SC_None)
        return;
    update();
    stepBy(m_pressed == QStyle::SC_SpinBoxUp ? 1 : -1);
    // Whoever acted on the step may have disabled or hidden the stepper meanwhile.
    if (m_pressed != QStyle::SC_None)
        m_repeatTimer->start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
}

void WBStepper::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        stopRepeating();
}

void WBStepper::mouseMoveEvent(QMouseEvent *event)
{
    const QStyle::SubControl under = arrowAt(event->position().toPoint());
    if (under != m_hovered) {
        m_hovered = under;
        update();
    }
    // Holding the button and leaving the arrow pauses the repeat, as a push button does.
    if (m_pressed != QStyle::SC_None) {
        if (under != m_pressed)
            m_repeatTimer->stop();
        else if (!m_repeatTimer->isActive())
            m_repeatTimer->start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
    }
}

void WBStepper::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (!isEnabled() || delta == 0) {
        event->ignore();
        return;
    }
    // High-resolution wheels send fractions of a notch; count whole notches only.
    m_wheelRemainder += delta;
    const int steps = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= steps * kWheelNotch;
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

void WBStepper::leaveEvent(QEvent *event)
{
    m_hovered = QStyle::SC_None;
    update();
    QWidget::leaveEvent(event);
}

void WBStepper::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopRepeating();
    QWidget::changeEvent(event);
}

void WBStepper::hideEvent(QHideEvent *event)
{
    stopRepeating();
    QWidget::hideEvent(event);
}

void WBStepper::stopRepeating()
{
    m_repeatTimer->stop();
    if (m_pressed != QStyle::SC_None) {
        m_pressed = QStyle::SC_None;
        update();
    }
}

void WBStepper::repeatStep()
{
    if (m_pressed == QStyle::SC_None) {
        m_repeatTimer->stop();
        return;
    }
    m_repeatTimer->start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
    stepBy(m_pressed == QStyle::SC_SpinBoxUp ? 1 : -1);
}

} // namespace tidybook
