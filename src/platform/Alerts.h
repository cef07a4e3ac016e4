#pragma once

#include <QString>

namespace tidybook {

// How the program asks the user something. The default button answers 1, the alternate 0.
// The windowed application attaches message boxes; tests attach scripted answers. With nothing
// attached (nobody there to answer) every question is logged and gets its unattended answer:
// the choice that changes nothing (Cancel rather than Write, Cancel rather than Retry).
class AlertPresenter
{
public:
    enum class Kind { Critical, Informational };
    struct Alert
    {
        Kind kind = Kind::Critical;
        QString title;
        QString message;
        QString defaultButton;
        QString alternateButton; // empty: a single-button alert
        int unattendedAnswer = 1;
        // Return presses the alternate button (the one that changes nothing) rather than the
        // default one, as questions about something that cannot be undone do.
        bool alternateIsDefault = false;
    };
    virtual ~AlertPresenter() = default;
    virtual int runAlert(const Alert &alert) = 0;
    virtual void beep() = 0;
};

AlertPresenter &alerts();
void attachAlerts(AlertPresenter *presenter); // not owned; nullptr detaches

// Shorthands that look every text up in the string table first (an empty default button key
// gives "OK", an empty alternate key no second button). detail, when given, is appended to the
// message after a blank line (a reason that is not a key).
int runCriticalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey = QString(),
                     const QString &alternateKey = QString(), int unattendedAnswer = 1,
                     const QString &detail = QString());
int runInformationalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey = QString(),
                          const QString &alternateKey = QString(), int unattendedAnswer = 1);
void beep();

} // namespace tidybook
