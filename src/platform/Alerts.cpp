/*
 * Sends every alert through one presenter: the attached one when there is one, otherwise a
 * built-in one that logs the alert and returns its unattended answer. run builds the alert from
 * string-table keys, and the two public shorthands differ only in the kind and the detail they
 * pass.
 */
#include "platform/Alerts.h"

#include "platform/Log.h"
#include "platform/Strings.h"

namespace tidybook {

namespace {

class UnattendedAlerts final : public AlertPresenter
{
public:
    int runAlert(const Alert &alert) override
    {
        // Logging at level 0 keeps a record of every question that nobody was there to answer.
        GVLog(0, "%@ %@", alert.title, alert.message);
        return alert.unattendedAnswer;
    }
    void beep() override {}
};

// A static object, so alerts() can return a reference to it whenever nothing is attached.
UnattendedAlerts gUnattended;
// Not owned. attachAlerts(nullptr) makes every later alert go to the unattended presenter again.
AlertPresenter *gAttached = nullptr;

int run(AlertPresenter::Kind kind, const QString &titleKey, const QString &messageKey, const QString &defaultKey,
        const QString &alternateKey, int unattendedAnswer, const QString &detail, int returnAnswer)
{
    AlertPresenter::Alert alert;
    alert.kind = kind;
    alert.title = localizedString(titleKey);
    alert.message = localizedString(messageKey);
    if (!detail.isEmpty())
        alert.message += QStringLiteral("\n\n") + detail;
    alert.defaultButton = defaultKey.isEmpty() ? localizedString(QStringLiteral("OK")) : localizedString(defaultKey);
    alert.alternateButton = alternateKey.isEmpty() ? QString() : localizedString(alternateKey);
    alert.unattendedAnswer = unattendedAnswer;
    // A single-button alert has no button that answers 0, so Return answers 1 there whatever the
    // caller passed.
    alert.returnAnswer = alert.alternateButton.isEmpty() ? 1 : returnAnswer;
    return alerts().runAlert(alert);
}

} // namespace

AlertPresenter &alerts() { return gAttached ? *gAttached : gUnattended; }

void attachAlerts(AlertPresenter *presenter) { gAttached = presenter; }

int runCriticalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey,
                     const QString &alternateKey, int unattendedAnswer, const QString &detail, int returnAnswer)
{
    return run(AlertPresenter::Kind::Critical, titleKey, messageKey, defaultKey, alternateKey, unattendedAnswer, detail,
               returnAnswer);
}

int runInformationalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey,
                          const QString &alternateKey, int unattendedAnswer, int returnAnswer)
{
    return run(AlertPresenter::Kind::Informational, titleKey, messageKey, defaultKey, alternateKey, unattendedAnswer,
               QString(), returnAnswer);
}

void beep() { alerts().beep(); }

} // namespace tidybook
