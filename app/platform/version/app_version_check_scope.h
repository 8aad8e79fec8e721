#pragma once

#include "core/single_child_widget.h"

#include <functional>

// Placed by the version gate around its child: offers the manual update check and tells
// whether a check is running, for the check tile of the settings.
class AppVersionCheckScope : public SingleChildWidget
{
    Q_OBJECT

public:
    // Starts a check for the row at context; toasts and dialogs open there.
    using ManualCheck = std::function<void(QWidget *context)>;

    explicit AppVersionCheckScope(QWidget *parent = nullptr);

    // Empty: no manual check is offered.
    void setManualCheck(ManualCheck check);
    const ManualCheck &manualCheck() const { return m_manualCheck; }
    void setChecking(bool checking);
    bool isChecking() const { return m_checking; }

    static AppVersionCheckScope *scopeOf(const QWidget *widget);

Q_SIGNALS:
    // The check operation or the checking flag changed.
    void changed();

private:
    ManualCheck m_manualCheck;
    bool m_checking = false;
};
