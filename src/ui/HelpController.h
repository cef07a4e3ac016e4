#pragma once

#include "ui/WindowController.h"

#include <QTextBrowser>

namespace Ui {
class HelpWindow;
}

namespace tidybook {

// Shows the book's pages. The row of links at the top of each page reads as separate links
// here too (the rich text engine has no spacing between inline links).
class HelpBrowser final : public QTextBrowser
{
    Q_OBJECT

public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override;
};

// The help book in a window of the application itself, so that help works with no browser at
// all: the pages of the book with their links between them, Back, Forward and Contents. Links
// that lead out of the book open in the user's browser.
class HelpController final : public WindowController
{
    Q_OBJECT

public:
    explicit HelpController(QObject *parent = nullptr);
    ~HelpController() override;

    // Shows a page of the book ("Preferences.html") and brings the window forward. False, with
    // nothing shown, when the book has no such page.
    bool showPage(const QString &page);
    // The page shown ("index.html"), empty before the first.
    QString currentPage() const;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void awakeFromNib() override;

private:
    void followLink(const QUrl &url);

    const std::unique_ptr<Ui::HelpWindow> m_ui;
};

extern HelpController *helpController;

} // namespace tidybook
