#include "platform/Alerts.h"

#include "platform/Log.h"
#include "platform/Strings.h"

namespace tidybook {

namespace {

class UnattendedAlerts final : public AlertPresenter
{
public:
    int runAlert(Kind, const QString &title, const QString &message, const QString &, const QString &) override
    {
        GVLog(0, "%@: %@", title, message);
        return 1;
    }
    void beep() override {}
};

UnattendedAlerts gUnattended;
AlertPresenter *gAttached = nullptr;

int run(AlertPresenter::Kind kind, const QString &titleKey, const QString &messageKey, const QString &defaultKey,
        const QString &alternateKey)
{
    const QString defaultTitle = defaultKey.isEmpty() ? localizedString(QStringLiteral("OK")) : localizedString(defaultKey);
    const QString alternateTitle = alternateKey.isEmpty() ? QString() : localizedString(alternateKey);
    return alerts().runAlert(kind, localizedString(titleKey), localizedString(messageKey), defaultTitle, alternateTitle);
}

} // namespace

AlertPresenter &alerts() { return gAttached ? *gAttached : gUnattended; }

void attachAlerts(AlertPresenter *presenter) { gAttached = presenter; }

int runCriticalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey,
                     const QString &alternateKey)
{
    return run(AlertPresenter::Kind::Critical, titleKey, messageKey, defaultKey, alternateKey);
}

int runInformationalAlert(const QString &titleKey, const QString &messageKey, const QString &defaultKey,
                          const QString &alternateKey)
{
    return run(AlertPresenter::Kind::Informational, titleKey, messageKey, defaultKey, alternateKey);
}

void beep() { alerts().beep(); }

} // namespace tidybook
