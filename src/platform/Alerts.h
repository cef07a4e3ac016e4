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
        // The answer that the Return key gives (the button that has the focus when the alert
        // opens): 0 where the default button's choice would destroy something, such as another
        // program's save. The buttons keep their places and answers.
        int returnAnswer = 1;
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
                     const QString &detail = QString(), int returnAnswer = 1);
int runInformationalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey = QString(),
                          const QString &alternateKey = QString(), int unattendedAnswer = 1, int returnAnswer = 1);
void beep();

} // namespace tidybook
