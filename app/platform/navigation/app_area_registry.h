#pragma once

#include "platform/navigation/app_area.h"
#include "platform/navigation/settings_page_builders.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <deque>
#include <functional>

// Every area the application knows, one descriptor each, registered by the area's module at
// start. The rail, the settings panel and the root's openers read their entries from here.
class AppAreaRegistry
{
public:
    // A second area with the same id replaces the first.
    void add(AppArea area);

    const AppArea *find(const QString &id) const;
    const AppArea *findSettings(SettingsDestination destination) const;
    QList<const AppArea *> areas() const;
    // The rail's entries for a signed-in user (or not), in rail order; areas hidden from
    // session are left out.
    QList<const AppArea *> railAreas(bool signedIn, const AuthSessionController &session) const;
    // The areas with a settings place, in the builder map's order.
    QList<const AppArea *> settingsAreas() const;
    // May session see the settings row of destination? True for destinations no area has.
    bool settingsAllowed(SettingsDestination destination,
                         const AuthSessionController &session) const;

    // The builder map of the settings panel; build makes an area's page.
    SettingsPageBuilders
    settingsPageBuilders(std::function<QWidget *(const AppArea &area)> build) const;

    // The signed-in user's referral link, offered by the referral area for the pages that
    // print it (the conversation share image); empty until that area registers it.
    using AddressLoader = std::function<QCoro::Task<QString>()>;
    void setReferralAddressLoader(AddressLoader loader) { m_referralAddress = std::move(loader); }
    const AddressLoader &referralAddressLoader() const { return m_referralAddress; }

private:
    AddressLoader m_referralAddress;
    // A deque keeps the descriptors in place as areas are added; pages hold pointers to them.
    std::deque<AppArea> m_areas;
};
