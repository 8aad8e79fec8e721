#pragma once

#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_area.h"
#include "platform/scope_follower.h"

#include <functional>

class AppStrings;

// The page of an area this build does not have yet: its title and a short notice, in the
// language in force.
class UnavailableAreaPage : public PageScaffold
{
    Q_OBJECT

public:
    using Title = std::function<QString(const AppStrings &strings)>;

    explicit UnavailableAreaPage(Title title, QWidget *parent = nullptr);

private:
    void refreshTexts();

    Title m_title;
    class QLabel *m_notice = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};

// The page factory of an area this build does not have yet.
AppArea::PageFactory unavailableAreaPage(AppArea::Title title);

// An area of the settings panel whose page this build does not have yet.
AppArea unavailableSettingsArea(QString id,
                                AppArea::Title title,
                                SettingsDestination destination,
                                int order,
                                AppAreaRights rights = AppAreaRights::anyone);

// An area of the rail whose page this build does not have yet; its routes carry destination.
AppArea unavailableRailArea(QString id,
                            AppArea::Title title,
                            DesktopRailDestination destination,
                            AppArea::Rail rail);
