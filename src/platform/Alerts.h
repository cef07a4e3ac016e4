#pragma once

#include <QString>

namespace tidybook {

// How the program asks the user something. The default button answers 1, the alternate 0.
// The windowed application attaches message boxes; tests attach scripted answers. With
// nothing attached every question answers with its default button and logs the question.
class AlertPresenter
{
public:
    enum class Kind { Critical, Informational };
    virtual ~AlertPresenter() = default;
    // An empty alternate title means a single-button alert.
    virtual int runAlert(Kind kind, const QString &title, const QString &message, const QString &defaultButton,
                         const QString &alternateButton) = 0;
    virtual void beep() = 0;
};

AlertPresenter &alerts();
void attachAlerts(AlertPresenter *presenter); // not owned; nullptr detaches

// Shorthands that look every text up in the string table first (an empty button key gives no
// button; a default button key "" gives "OK").
int runCriticalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey = QString(),
                     const QString &alternateKey = QString());
int runInformationalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey = QString(),
                          const QString &alternateKey = QString());
void beep();

} // namespace tidybook
