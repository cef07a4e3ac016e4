#pragma once

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QRect>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace tidybook {

// A window icon drawn for the application (every window's, and the About box's).
QIcon applicationIcon();

// The base of every window's controller: the window is built from its Designer layout on first
// use, remembers its frame under an autosave name, takes the application's background colour,
// and follows the Command key (Ctrl on Linux) to switch its buttons' titles.
class WindowController : public QObject
{
    Q_OBJECT

public:
    explicit WindowController(const QString &layoutName, QObject *parent = nullptr);
    ~WindowController() override;

    const QString &layoutName() const { return m_layoutName; }
    // The window, loading its layout first when needed (awakeFromNib runs then).
    QWidget *window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    bool isVisible() const { return m_window && m_window->isVisible(); }

    // Shows the window, brings it to the front and makes it the active window.
    void showWindow();
    void close();

    // The frame is restored from the preferences under this name and saved whenever it changes.
    // A restored frame is kept within the available screen.
    void setFrameAutosaveName(const QString &name);
    // The rectangle that holds a window's area (frame margins added around it) inside the
    // available area of a screen: moved in, and made smaller where it is larger.
    static QRect clampedToScreen(const QRect &area, const QMargins &frame, const QRect &available);
    void setBackgroundColor(const QColor &color);

    // The background colour of the results, preferences, duplicates and progress windows.
    static QColor applicationBackgroundColor() { return QColor::fromRgbF(0.875f, 0.8125f, 1.0f, 1.0f); }

    // Called with the state of the Command key (Ctrl on Linux) whenever it changes while the
    // window is active; the default does nothing.
    virtual void flagsChanged(bool commandKeyDown);

    // True when there is no display: windows are not shown and what they would say is printed.
    static bool runningHeadless();
    static void setRunningHeadless(bool headless);

protected:
    // Builds the window from its layout; subclasses call their generated setupUi here.
    virtual std::unique_ptr<QWidget> loadWindow() = 0;
    // The usual loadWindow: a plain window built from its Designer layout, with the icon.
    template<class Layout>
    static std::unique_ptr<QWidget> windowFromLayout(Layout &layout)
    {
        auto widget = std::make_unique<QWidget>();
        layout.setupUi(widget.get());
        widget->setWindowIcon(applicationIcon());
        return widget;
    }
    // After the layout is loaded: connect the actions, set the first titles.
    virtual void awakeFromNib() {}
    // When the user closes the window with its close box.
    virtual void windowWillClose() {}
    // Whenever the window closes, by the user or by the program (after windowWillClose).
    virtual void windowClosed() {}

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveFrame();
    // Puts the window where it was when it last closed (within the screen).
    void placeAsBefore();
    // The screen area a window at area may use.
    static QRect availableGeometryFor(const QRect &area);

    QString m_layoutName;
    QString m_autosaveName;
    std::unique_ptr<QWidget> m_window;
    bool m_commandKeyDown = false;
    // Where the window's area was when it last closed, and its frame's margins then.
    QRect m_areaAtClose;
    QMargins m_frameMargins;
    bool m_closingFromCode = false;
};

// A button title that names a shortcut, as this platform writes shortcuts: "⌘S" stays on macOS
// and reads "Ctrl+S" elsewhere.
QString platformShortcutTitle(const QString &title);

} // namespace tidybook
