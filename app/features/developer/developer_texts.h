/*
 * Declares one method for each text of the developer area, grouped by the prefix of its name. The
 * methods without parameters are generated in developer_texts.cpp from the table, while
 * modelsContext is written out there because it fills in a value. An object is made for one
 * language, either from a given AppStrings or from a widget's surroundings, and is cheap to use as
 * a local in a refreshTexts pass.
 */
#pragma once

#include "core/strings/area_texts.h"

// The developer platform, its documentation and the help centre: its texts (developer_texts.inc),
// in the language of the nearest AppStringsScope.
class DeveloperTexts : public AreaTexts<DeveloperTexts>
{
public:
    using AreaTexts::AreaTexts;

    // This and the next two serve as area titles in DeveloperModule, asked for with the language
    // of the moment.
    QString settingsHelpLabel() const;
    QString settingsDeveloperLabel() const;
    QString developerDocsTitle() const;
    QString docsPageTitle() const;
    // Also the tooltip and accessible name of the hub's documentation button.
    QString docsIntegrationGuideTitle() const;
    QString docsOpenInBrowser() const;
    QString docsBreadcrumbRoot() const;
    QString docsLocaleFallback() const;
    QString docsOnThisPage() const;
    QString docsPrevious() const;
    QString docsNext() const;
    QString docsBundledApiKeyTitle() const;
    QString docsBundledApiKeySection() const;
    QString docsBundledApiKeyBody() const;
    QString docsBundledBillingTitle() const;
    QString docsBundledBillingSection() const;
    QString docsBundledBillingBody() const;
    // Shared by the models tab and the heading of its section, so a change shows in both.
    QString guideAvailableModels() const;
    QString guideNoModels() const;
    QString guideApiKeyExample() const;
    QString guideCopy() const;
    QString guideCopied() const;
    // This and the video text label model types in the list, next to modelsChatModel and
    // modelsEmbeddingModel.
    QString guideImageModel() const;
    QString guideVideoModel() const;
    QString keyErrorNoOrganization() const;
    QString keyErrorCreateForbidden() const;
    QString keyErrorRevokeForbidden() const;
    QString keyErrorNameRequired() const;
    QString keyErrorNotFound() const;
    QString keyErrorListFailed() const;
    QString keyErrorCreateFailed() const;
    QString keyErrorRevokeFailed() const;
    QString keyErrorPlatformScope() const;
    QString keyErrorGeneral() const;
    QString keysNewKey() const;
    QString keysKeyName() const;
    QString keysDescription() const;
    QString keysCancel() const;
    QString keysCreate() const;
    QString keysKeyCreated() const;
    QString keysSaveNow() const;
    QString keysCopyKey() const;
    QString keysCopied() const;
    QString keysSavedIt() const;
    QString keysRevoke() const;
    QString keysRevokeQuestion() const;
    QString keysTabActive() const;
    QString keysTabExpired() const;
    QString keysTabRevoked() const;
    QString keysTabAll() const;
    // Labels the API keys tab in the hub's side column.
    QString keysTitle() const;
    QString keysSubtitle() const;
    QString keysCreateKey() const;
    QString keysEmpty() const;
    QString keysEmptyActive() const;
    QString keysEmptyExpired() const;
    QString keysEmptyRevoked() const;
    QString keysUsageCount() const;
    QString keysLastUsed() const;
    QString keysCostMtd() const;
    QString keysCreated() const;
    QString keysNever() const;
    QString hubTitle() const;
    QString hubIntro() const;
    QString hubTabCli() const;
    QString modelsLoadFailed() const;
    QString modelsNote() const;
    // Doubles as the label for model types that typeLabel does not recognise.
    QString modelsChatModel() const;
    QString modelsEmbeddingModel() const;
    QString cliTitle() const;
    QString cliNote() const;
    QString cliPlatforms() const;
    QString cliHeading() const;
    QString cliLine() const;
    QString cliStepSetup() const;
    QString cliBrowserLogin() const;
    QString cliInstall() const;
    QString cliStepChoose() const;
    QString cliUseDirectly() const;
    QString cliDirectLine() const;
    QString cliAuthorizeLine() const;
    QString cliLaunch() const;
    QString cliLaunchLine() const;
    QString cliProtected() const;
    QString cliProtectedLine() const;
    // Expects a number already shortened by compactNumber, such as 200K, and puts it into the text
    // unchanged.
    QString modelsContext(const QString &tokens) const;
};
