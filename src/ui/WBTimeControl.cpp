#include "ui/WBTimeControl.h"

#include "platform/Log.h"
#include "ui/WBStepper.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace tidybook {

namespace {

// Geometry, in points (device-independent pixels). The box is the widget without a strip at the
// bottom, where the caret is drawn and where a click chooses the stepper's field.
constexpr qreal kCaretStripHeight = 6.0;
constexpr qreal kCaretClickHeight = 5.0;
constexpr qreal kCaretHalfWidth = 4.0;
constexpr qreal kCaretLineWidth = 2.0;
// The fields: 3.5 from the left, 3 from the top and 9 from the bottom (the strip and the box's
// lower edge); 4 apart, sharing what is left of the width after the margins and the gap.
constexpr qreal kFieldLeft = 3.5;
constexpr qreal kFieldTop = 3.0;
constexpr qreal kFieldBottomMargin = 9.0;
constexpr qreal kFieldGap = 4.0;
constexpr qreal kFieldsMargins = 8.0 + 3.0 + 3.5;
// The colon's rectangle starts this far inside the hour field and ends 1 before the minute field.
constexpr qreal kColonOverlap = 3.0;
// Room around the digits for the size hint: a field is twice as wide as its two digits (so that
// the colon stands clear of them), and a little taller than a line of text.
constexpr qreal kFieldWidthPerDigitsWidth = 2.0;
constexpr qreal kDigitsVerticalPadding = 4.0;
constexpr int kPreferredWidth = 80;

// Grays of the bevel (white levels): darker on the top and left edges, lighter on the inner
// bottom and right ones, and the caret's.
constexpr qreal kDarkEdgeGray = 0.3333;
constexpr qreal kLightEdgeGray = 0.6667;
constexpr qreal kCaretGray = 0.5765;
constexpr qreal kDisabledTextGray = 0.55;

QString twoDigits(int value) { return QString::asprintf("%02d", value); }

QColor gray(qreal whiteLevel) { return QColor::fromRgbF(whiteLevel, whiteLevel, whiteLevel); }

// The field's number as the control reads it: empty text is 0; a number too long for an int
// counts as too big (the text holds only digits, so it cannot be negative).
std::pair<bool, int> numberIn(const QString &text)
{
    if (text.isEmpty())
        return {true, 0};
    bool ok = false;
    const int value = text.toInt(&ok);
    return {ok, value};
}

struct FieldsLayout
{
    std::array<QRectF, 2> fields;
    QRectF colon;
};

// Where the fields and the colon go in a control of this size.
FieldsLayout fieldsLayoutFor(QSizeF size)
{
    const QRectF hour(kFieldLeft, kFieldTop, (size.width() - kFieldsMargins) * 0.5,
                      size.height() - kFieldTop - kFieldBottomMargin);
    const QRectF minute = hour.translated(hour.width() + kFieldGap, 0.0);
    const qreal colonLeft = hour.right() - kColonOverlap;
    return {{hour, minute}, QRectF(colonLeft, hour.top(), minute.left() - colonLeft - 1.0, hour.height())};
}

// One edit of a text: length characters at location replaced by replacement.
struct TextChange
{
    int location = 0;
    int length = 0;
    QString replacement;
};

// The editor's text and selection just before an event.
struct EditorState
{
    QString text;
    int selectionStart = -1;
    int selectionLength = 0;
    int cursor = 0;
};

// The edit that turned before.text into after. Typing, pasting and cutting replace the selection
// or insert at the cursor, and that is the range they report; anything else (deleting a
// character or a word, undo) is taken as the smallest span that differs.
TextChange changeBetween(const EditorState &before, const QString &after)
{
    const QStringView old(before.text);
    const qsizetype oldLength = old.size();
    const qsizetype newLength = after.size();
    if (before.selectionLength > 0) {
        const qsizetype start = before.selectionStart;
        const qsizetype end = start + before.selectionLength;
        const qsizetype tail = oldLength - end;
        if (newLength >= start + tail && after.startsWith(old.left(start)) && after.endsWith(old.mid(end)))
            return {int(start), before.selectionLength, after.mid(start, newLength - start - tail)};
    } else {
        const qsizetype cursor = before.cursor;
        if (newLength >= oldLength && after.startsWith(old.left(cursor)) && after.endsWith(old.mid(cursor)))
            return {int(cursor), 0, after.mid(cursor, newLength - oldLength)};
    }
    const qsizetype shorter = std::min(oldLength, newLength);
    qsizetype prefix = 0;
    while (prefix < shorter && old[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old[oldLength - 1 - suffix] == after[newLength - 1 - suffix])
        ++suffix;
    return {int(prefix), int(oldLength - prefix - suffix), after.mid(prefix, newLength - prefix - suffix)};
}

// The line editor laid over a field while it is edited. Every change the user makes to its
// text (typing, pasting, cutting, deleting, undo, the context menu, input methods) is put to the
// control as the range it replaced and the replacement; a refused change is undone at once.
class FieldEditor final : public QLineEdit
{
public:
    using ChangeCheck = std::function<bool(const TextChange &change, const QString &resultingText)>;

    FieldEditor(QWidget *parent, ChangeCheck check) : QLineEdit(parent), m_check(std::move(check)) {}

protected:
    bool event(QEvent *event) override
    {
        const EditorState before{text(), selectionStart(), selectionLength(), cursorPosition()};
        const bool result = QLineEdit::event(event);
        const QString after = text();
        if (after != before.text && !m_check(changeBetween(before, after), after))
            restore(before);
        return result;
    }

    // The standard menu, but run here and now, so that its edits pass through event() above.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const std::unique_ptr<QMenu> menu(createStandardContextMenu());
        menu->exec(event->globalPos());
    }

private:
    void restore(const EditorState &state)
    {
        setText(state.text);
        if (state.selectionLength > 0 && state.cursor == state.selectionStart)
            setSelection(state.selectionStart + state.selectionLength, -state.selectionLength);
        else if (state.selectionLength > 0)
            setSelection(state.selectionStart, state.selectionLength);
        else
            setCursorPosition(state.cursor);
    }

    ChangeCheck m_check;
};

} // namespace

WBTimeControl::WBTimeControl(QWidget *parent)
    : QWidget(parent),
      m_currentDate(QDateTime::currentDateTime()),
      m_fieldEditor(new FieldEditor(this, [this](const TextChange &change, const QString &resultingText) {
          return shouldChangeText(change.location, change.length, change.replacement, resultingText);
      }))
{
    // Tab (which edits a field) and clicks reach the control, as they reach a text field.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_fieldEditor->setObjectName(QStringLiteral("fieldEditor"));
    m_fieldEditor->setFrame(false);
    m_fieldEditor->setAlignment(Qt::AlignCenter);
    // Out of the window's tab order: the control moves the focus in and out of it.
    m_fieldEditor->setFocusPolicy(Qt::NoFocus);
    m_fieldEditor->setAcceptDrops(false);
    m_fieldEditor->setDragEnabled(false);
    QPalette palette = m_fieldEditor->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_fieldEditor->setPalette(palette);
    m_fieldEditor->installEventFilter(this);
    m_fieldEditor->hide();

    const QTime now = m_currentDate.time();
    m_cells = {twoDigits(now.hour()), twoDigits(now.minute())};
    layoutFields();
    setSelected(0);
}

WBTimeControl::~WBTimeControl()
{
    // The editor outlives this part of the control (QWidget deletes its children).
    m_fieldEditor->removeEventFilter(this);
}

void WBTimeControl::layoutFields()
{
    const FieldsLayout layout = fieldsLayoutFor(size());
    m_rects = layout.fields;
    m_colonRects = layout.colon;
    if (m_isUsingFieldEditor) {
        const QRectF r = m_rects[std::size_t(m_selected)];
        // Inside the field, on whole points, so that the editor never covers the colon.
        m_fieldEditor->setGeometry(QRect(QPoint(int(std::ceil(r.left())), int(std::ceil(r.top()))),
                                         QPoint(int(std::floor(r.right())) - 1, int(std::floor(r.bottom())) - 1)));
    }
}

// From the size rather than the members: a hidden widget is told of its new size only when shown.
QRectF WBTimeControl::fieldRect(int field) const
{
    return field == 0 || field == 1 ? fieldsLayoutFor(size()).fields[std::size_t(field)] : QRectF();
}

QRectF WBTimeControl::colonRect() const { return fieldsLayoutFor(size()).colon; }

QString WBTimeControl::fieldText(int field) const
{
    return field == 0 || field == 1 ? m_cells[std::size_t(field)] : QString();
}

QSize WBTimeControl::sizeHint() const
{
    const QSize least = minimumSizeHint();
    return {std::max(least.width(), kPreferredWidth), least.height()};
}

QSize WBTimeControl::minimumSizeHint() const
{
    // Room for the widest pair of digits in the font, with some air around them.
    const QFontMetricsF metrics(font());
    qreal digits = 0.0;
    for (char c = '0'; c <= '9'; ++c)
        digits = std::max(digits, 2.0 * metrics.horizontalAdvance(QLatin1Char(c)));
    const qreal fieldWidth = digits * kFieldWidthPerDigitsWidth;
    const qreal fieldHeight = metrics.height() + kDigitsVerticalPadding;
    return {int(std::ceil(2.0 * fieldWidth + kFieldsMargins)),
            int(std::ceil(fieldHeight + kFieldTop + kFieldBottomMargin))};
}

int WBTimeControl::hour() const
{
    const int value = m_currentDate.time().hour();
    GVLog(5, "Accesing hour in WBTimeControl.  It is %i", value);
    return value;
}

int WBTimeControl::minute() const
{
    const int value = m_currentDate.time().minute();
    GVLog(5, "Accesing minute in WBTimeControl.  It is %i", value);
    return value;
}

int WBTimeControl::fieldValue(int field) const { return field == 0 ? hour() : minute(); }

void WBTimeControl::setHour(int hour) { setField(0, hour); }

void WBTimeControl::setMinute(int minute) { setField(1, minute); }

void WBTimeControl::setField(int field, int value)
{
    GVLog(5, field == 0 ? "Setting hour in WBTimeControl to %i" : "Setting minute in WBTimeControl to %i", value);
    if (value < 0 || value > WBTimeControlMax[std::size_t(field)])
        return;
    const QTime was = m_currentDate.time();
    const QTime wanted = field == 0 ? QTime(value, was.minute(), was.second(), was.msec())
                                    : QTime(was.hour(), value, was.second(), was.msec());
    QDateTime moved = m_currentDate;
    moved.setTime(wanted);
    // A time of day that a daylight-saving change skips on that date (no such local time): keep
    // it at the date's present offset from UTC, so that the value stays valid and still shows
    // (and answers) what was set.
    if (!moved.isValid() || moved.time() != wanted)
        moved = QDateTime(m_currentDate.date(), wanted, QTimeZone(m_currentDate.offsetFromUtc()));
    m_currentDate = moved;
    // The stepper keeps in step with its own field only (it has the other field's range otherwise).
    if (field == m_selected) {
        m_stepperMidValue = value;
        if (m_stepper)
            m_stepper->setValue(value);
    }
    showField(field, value);
    if (m_isUsingFieldEditor && field == m_selected) {
        m_fieldEditor->setText(m_cells[std::size_t(field)]);
        editOff();
    }
}

void WBTimeControl::showField(int field, int value)
{
    m_cells[std::size_t(field)] = twoDigits(value);
    update();
}

void WBTimeControl::setDate(const QDateTime &date)
{
    if (!date.isValid())
        return;
    // The same moment shown at another time of day (another time zone) is a change here.
    if (date == m_currentDate && date.time() == m_currentDate.time())
        return;
    GVLog(5, "Setting date in WBTimeControl to %@", date.toString(Qt::ISODate));
    m_currentDate = date;
    editOff();
    showField(0, hour());
    showField(1, minute());
    if (m_stepper) {
        m_stepper->setValue(fieldValue(m_selected));
        m_stepperMidValue = m_stepper->value();
    }
}

void WBTimeControl::setSelected(int field)
{
    if (field != 0 && field != 1)
        return;
    // The editor belongs to the selected field: editing another one cannot go on.
    if (m_isUsingFieldEditor && field != m_selected)
        editOff();
    m_selected = field;
    if (m_stepper) {
        const int value = fieldValue(field);
        m_stepper->setRange(0, WBTimeControlMax[std::size_t(field)]);
        GVLog(5, field == 0 ? "Setting stepper hour to %i" : "Setting stepper minute to %i", value);
        m_stepper->setValue(value);
        m_stepperMidValue = m_stepper->value();
    }
    update();
}

void WBTimeControl::setStepper(WBStepper *stepper)
{
    m_stepper = stepper;
    setSelected(m_selected);
}

void WBTimeControl::editCell(int field)
{
    if ((field != 0 && field != 1) || !isEnabled())
        return;
    if (m_isUsingFieldEditor && field != m_selected)
        editOff();
    GVLog(5, "WBTimeControl is editing cell %i", field);
    setSelected(field);
    m_isUsingFieldEditor = true;
    layoutFields();
    m_fieldEditor->setFont(font());
    m_fieldEditor->setText(m_cells[std::size_t(field)]);
    m_fieldEditor->selectAll();
    m_fieldEditor->show();
    m_fieldEditor->raise();
    m_fieldEditor->setFocus(Qt::OtherFocusReason);
    update();
}

void WBTimeControl::editOff()
{
    if (!m_isUsingFieldEditor)
        return;
    GVLog(5, "WBTimeControl stops editing cell %i", m_selected);
    m_isUsingFieldEditor = false;
    closeFieldEditor();
    update();
}

void WBTimeControl::commitEditing() { textDidEndEditing(TextMovement::None); }

void WBTimeControl::closeFieldEditor()
{
    // Hiding the widget with the focus would send the focus elsewhere in the window: keep it here.
    if (window()->focusWidget() == m_fieldEditor)
        setFocus(Qt::OtherFocusReason);
    m_fieldEditor->hide();
}

bool WBTimeControl::shouldChangeText(int location, int length, const QString &replacement,
                                     const QString &resultingText)
{
    if (location >= 2 || length > 2)
        return false;
    for (const QChar c : replacement) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    if (m_stepper) {
        // The stepper follows the number being typed, or waits at its last value while the
        // number is out of range.
        const auto [readable, value] = numberIn(resultingText);
        m_stepper->setValue(readable && value <= WBTimeControlMax[std::size_t(m_selected)] ? value : m_stepperMidValue);
    }
    return true;
}

bool WBTimeControl::acceptNewValueInSelectedCell()
{
    const auto [readable, value] = numberIn(m_fieldEditor->text());
    if (!readable || value > WBTimeControlMax[std::size_t(m_selected)]) {
        GVLog(5, "Value not accepted.");
        return false;
    }
    GVLog(5, "Value accepted.");
    setField(m_selected, value);
    return true;
}

bool WBTimeControl::textDidEndEditing(TextMovement movement)
{
    if (!m_isUsingFieldEditor)
        return false;
    const int field = m_selected;
    const bool accepted = acceptNewValueInSelectedCell();
    editOff();
    if (accepted)
        Q_EMIT controlTextDidEndEditing(time());

    switch (movement) {
    case TextMovement::None:
        return true;
    case TextMovement::Return:
        if (isSignalConnected(QMetaMethod::fromSignal(&WBTimeControl::activated))) {
            Q_EMIT activated();
            return true;
        }
        return false;
    case TextMovement::Tab:
    case TextMovement::Backtab: {
        const bool forward = movement == TextMovement::Tab;
        if (field == (forward ? 0 : 1)) {
            editCell(forward ? 1 : 0);
            return true;
        }
        focusNextPrevChild(forward);
        // Nothing else in the window takes the focus: start over at the hour.
        if (window()->focusWidget() == this)
            editCell(0);
        return true;
    }
    }
    return true;
}

bool WBTimeControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_fieldEditor || !m_isUsingFieldEditor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Tab:
            return textDidEndEditing(key->modifiers() & Qt::ShiftModifier ? TextMovement::Backtab : TextMovement::Tab);
        case Qt::Key_Backtab:
            return textDidEndEditing(TextMovement::Backtab);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Unhandled, the key goes on through the editor (which ignores it) to the window.
            return textDidEndEditing(TextMovement::Return);
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Clicking elsewhere ends the edit and takes the value, as leaving the field by Tab does;
        // the window going to the background or a menu opening does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            textDidEndEditing(TextMovement::None);
    }
    return false;
}

void WBTimeControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = event->position();
    // The caret strip, in thirds: the left one chooses the hour, the middle one the minute.
    const qreal third = width() / 3.0;
    for (int i = 0; i < 2; ++i) {
        if (QRectF(third * i, height() - kCaretClickHeight, third, kCaretClickHeight).contains(p)) {
            if (i != m_selected) {
                commitEditing();
                setSelected(i);
            }
            break;
        }
    }
    // A click in the field being edited goes to its editor, which lies over it.
    for (int i = 0; i < 2; ++i) {
        if (m_rects[std::size_t(i)].contains(p)) {
            commitEditing();
            editCell(i);
            break;
        }
    }
}

void WBTimeControl::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_stepper && isEnabled()) {
        m_stepper->stepBy(key == Qt::Key_Up ? 1 : -1);
        return;
    }
    // Typing a digit on the control starts editing the selected field with it.
    const QString text = event->text();
    if (!m_isUsingFieldEditor && isEnabled() && text.size() == 1 && text[0].isDigit()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        editCell(m_selected);
        QKeyEvent forwarded(event->type(), key, event->modifiers(), text);
        QCoreApplication::sendEvent(m_fieldEditor, &forwarded);
        return;
    }
    QWidget::keyPressEvent(event);
}

void WBTimeControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tabbing into the control edits its first field, backtabbing its last.
    if (event->reason() == Qt::TabFocusReason)
        editCell(0);
    else if (event->reason() == Qt::BacktabFocusReason)
        editCell(1);
    update();
}

void WBTimeControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void WBTimeControl::hideEvent(QHideEvent *event)
{
    // Closing the window takes what was typed, as clicking its buttons does.
    if (!event->spontaneous())
        commitEditing();
    QWidget::hideEvent(event);
}

void WBTimeControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        commitEditing();
    if (event->type() == QEvent::FontChange) {
        m_fieldEditor->setFont(font());
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void WBTimeControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFields();
}

void WBTimeControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The drawing follows the box's corners: y grows downwards, the box on top and the caret
    // strip below it. Lines lie on half points so that they fill whole pixels at any whole scale.
    const qreal w = width();
    const qreal h = height();
    const QRectF box(0.0, 0.0, w, h - kCaretStripHeight);
    painter.fillRect(box, Qt::white);

    const auto line = [&painter](qreal x1, qreal y1, qreal x2, qreal y2) {
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    QPen pen(gray(kDarkEdgeGray), 1.0, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    const qreal left = box.left();
    const qreal right = box.right();
    const qreal top = box.top();
    const qreal bottom = box.bottom();
    line(left + 0.5, bottom - 1.0, left + 0.5, top);       // outer left edge
    line(left, top + 0.5, right, top + 0.5);               // outer top edge
    line(left + 1.5, bottom - 2.0, left + 1.5, top + 1.0); // inner left edge
    line(left + 1.0, top + 1.5, right - 1.0, top + 1.5);   // inner top edge
    pen.setColor(gray(kLightEdgeGray));
    painter.setPen(pen);
    line(left + 1.0, bottom - 1.5, right - 1.0, bottom - 1.5); // inner bottom edge
    line(right - 1.5, bottom - 1.0, right - 1.5, top + 2.0);   // inner right edge

    // The caret points up at the stepper's field from the strip below the box.
    const qreal m = std::floor(m_rects[std::size_t(m_selected)].center().x());
    QPen caretPen(gray(kCaretGray), kCaretLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(caretPen);
    const std::array<QPointF, 3> caret{QPointF(m - kCaretHalfWidth, h - 1.0), QPointF(m, h - kCaretClickHeight),
                                       QPointF(m + kCaretHalfWidth, h - 1.0)};
    painter.drawPolyline(caret.data(), int(caret.size()));

    // The colon sits midway between the fields; the digits in the middle of each field. With the
    // focus on the control (and no field being edited) the stepper's field is highlighted, as the
    // place where Up, Down and typing act.
    painter.setFont(font());
    const QColor textColor = isEnabled() ? QColor(Qt::black) : gray(kDisabledTextGray);
    painter.setPen(textColor);
    QRectF colon = m_colonRects;
    colon.moveCenter(QPointF((m_rects[0].right() + m_rects[1].left()) / 2.0, m_colonRects.center().y()));
    painter.drawText(colon, Qt::AlignCenter, QStringLiteral(":"));
    const QFontMetricsF metrics(font());
    for (std::size_t i = 0; i < 2; ++i) {
        if (hasFocus() && !m_isUsingFieldEditor && int(i) == m_selected) {
            // Marked as selected text is, the highlight hugging the digits.
            QRectF marked(0.0, 0.0, metrics.horizontalAdvance(m_cells[i]), metrics.height());
            marked.moveCenter(m_rects[i].center());
            painter.fillRect(marked, palette().color(QPalette::Active, QPalette::Highlight));
            painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        } else {
            painter.setPen(textColor);
        }
        painter.drawText(m_rects[i], Qt::AlignCenter, m_cells[i]);
    }
}

} // namespace tidybook
