/*
 * Shows the help book's pages, stored as application resources under ":/help/", in a window of the
 * application. HelpBrowser rewrites each HTML page as it loads, putting separators between the
 * links of its nav block. HelpController loads the window on demand, wires Back and Forward to the
 * browser's history, and wires Contents to the index page. Clicked links are routed by followLink:
 * pages inside the book stay in the window and other links go to the user's browser. showPage
 * checks that a page exists before loading it, and does not load again the page already shown.
 */
#include "ui/HelpController.h"

#include "platform/Help.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "ui/ResultsController.h"

#include "ui_HelpWindow.h"

#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>

namespace tidybook {

HelpController *helpController = nullptr;

namespace {

// The book's pages are resources of the application.
const QString kBookFolder = QStringLiteral(":/help/");

// For "index.html" this gives "qrc:/help/index.html", the URL form of the resource path that
// showPage checks.
QUrl pageUrl(const QString &page) { return QUrl(QStringLiteral("qrc") + kBookFolder + page); }

} // namespace

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    QVariant resource = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::HtmlResource)
        return resource;
    // The base class may hand back bytes or text; bytes are read as UTF-8 so both become one
    // string.
    QString html = resource.typeId() == QMetaType::QByteArray ? QString::fromUtf8(resource.toByteArray()) : resource.toString();
    const qsizetype start = html.indexOf(QStringLiteral("<nav>"));
    const qsizetype end = html.indexOf(QStringLiteral("</nav>"), start);
    // Pages without a complete nav block are returned unchanged.
    if (start >= 0 && end > start) {
        QString nav = html.mid(start, end - start);
        // Only directly adjacent anchors gain a separator, and only inside the nav:
        // "<a>A</a><a>B</a>" becomes "<a>A</a>&nbsp;&nbsp;·&nbsp;&nbsp;<a>B</a>".
        nav.replace(QStringLiteral("</a><a"), QStringLiteral("</a>&nbsp;&nbsp;·&nbsp;&nbsp;<a"));
        html.replace(start, end - start, nav);
    }
    return html;
}

HelpController::HelpController(QObject *parent)
    : WindowController(QStringLiteral("HelpWindow"), parent), m_ui(std::make_unique<Ui::HelpWindow>())
{
}

HelpController::~HelpController() = default;

std::unique_ptr<QWidget> HelpController::loadWindow()
{
    return windowFromLayout(*m_ui);
}

void HelpController::awakeFromNib()
{
    QWidget *w = window();
    w->setWindowTitle(localizedString("Tidybook Help"));
    m_ui->buttonBack->setText(localizedString("Back"));
    m_ui->buttonForward->setText(localizedString("Forward"));
    m_ui->buttonContents->setText(localizedString("Contents"));
    QTextBrowser *browser = m_ui->helpBrowser;
    // The browser follows no link on its own; followLink decides where each click goes.
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpController::followLink);
    connect(browser, &QTextBrowser::backwardAvailable, m_ui->buttonBack, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, m_ui->buttonForward, &QWidget::setEnabled);
    connect(m_ui->buttonBack, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(m_ui->buttonForward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(m_ui->buttonContents, &QPushButton::clicked, this, [this] { showPage(QStringLiteral("index.html")); });
    // Both start disabled and are turned on only by the browser's history signals.
    m_ui->buttonBack->setEnabled(false);
    m_ui->buttonForward->setEnabled(false);
    for (const auto &[keys, button] : {std::pair{QKeySequence(QKeySequence::Back), m_ui->buttonBack},
                                       std::pair{QKeySequence(QKeySequence::Forward), m_ui->buttonForward}}) {
        auto *shortcut = new QShortcut(keys, w);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    auto *closeKey = new QShortcut(QKeySequence(QKeySequence::Close), w);
    connect(closeKey, &QShortcut::activated, this, &HelpController::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, this, &HelpController::close);
}

bool HelpController::showPage(const QString &page)
{
    // kBookFolder + page is the resource path, for example ":/help/Preferences.html".
    if (!QFile::exists(kBookFolder + page)) {
        GVLog(3, "The help book has no page \"%@\".", page);
        return false;
    }
    // Called for its effect of loading the window, so the browser exists before it is used.
    window();
    if (currentPage() != page)
        m_ui->helpBrowser->setSource(pageUrl(page));
    showWindow();
    return true;
}

QString HelpController::currentPage() const
{
    // Before the window loads the browser pointer is null, so the page is empty.
    const QUrl source = m_ui->helpBrowser ? m_ui->helpBrowser->source() : QUrl();
    return source.isEmpty() ? QString() : source.fileName();
}

void HelpController::followLink(const QUrl &url)
{
    // Within the book (a relative link, or one to another page's place): shown here.
    const QUrl resolved = m_ui->helpBrowser->source().resolved(url);
    if (resolved.scheme() == u"qrc") {
        m_ui->helpBrowser->setSource(resolved);
        return;
    }
    // Anywhere else: the user's browser.
    openUrl(url);
}

} // namespace tidybook
