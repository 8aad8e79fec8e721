/*
 * Declares the texts of the support pages as a small value object with one getter per text.
 * Getters without a body of their own in the source file come from macros over the text list,
 * while those that take an argument choose or fill a text. SupportContext carries a copy, so the
 * language chosen through of() goes along to the pages opened from it.
 */
#pragma once

#include "core/strings/area_texts.h"

#include <QStringList>

#include <optional>

// The texts of the support pages (support_copy.inc). Chinese when the given language code, or
// without one the language of the nearest AppStringsScope, is "zh": the help centre may speak
// another language than the application.
class SupportCopy : public AreaTexts<SupportCopy>
{
public:
    using AreaTexts::AreaTexts;

    // The widget is consulted only when languageCode is empty; any given code other than "zh"
    // selects English.
    static SupportCopy of(const QWidget *widget,
                          const std::optional<QString> &languageCode = std::nullopt);

    QString help() const;
    QString create() const;
    QString tickets() const;
    QString refresh() const;
    QString retry() const;
    // Used by the error card and for an attachment whose bytes are no readable picture.
    QString failed() const;
    QString writeFailed() const;
    // Shown by SupportScope in place of a page when the signed-in account or organisation is not
    // the one it was opened for.
    QString changed() const;

    // An unknown code gives the text of categoryOther().
    QString category(const QString &value) const;
    // An unknown code comes back unchanged.
    QString status(const QString &value) const;

    QString categoryAccount() const;
    QString categoryPlans() const;
    QString categoryBilling() const;
    QString categoryOther() const;
    QString statusPending() const;
    QString statusInProgress() const;
    QString statusResolved() const;

    QString noTickets() const;
    QString previousPage() const;
    QString nextPage() const;
    QString operatorAuthor() const;
    QString userAuthor() const;
    QString replyLabel() const;
    QString sendReply() const;
    QString sending() const;
    QString categoryLabel() const;
    QString selectCategory() const;
    QString subjectLabel() const;
    QString descriptionLabel() const;
    QString required() const;
    QString privacyNotice() const;
    QString addScreenshots(int count) const;
    QString screenshotHint() const;
    QString pickFailed() const;
    QString removeScreenshot() const;
    QString submit() const;
    // The label in front of the file patterns in the screenshot dialog's filter.
    QString screenshotsFileType() const;

    QString helpIntro() const;
    QString documentation() const;
    QString helpLanguage() const;
    QString searchLabel() const;
    QString searchHint() const;
    QString clearSearch() const;
    QString quickSignUp() const;
    QString quickVerification() const;
    QString quickMissingCredits() const;
    QString quickInvoice() const;
    QString quickContact() const;
    QString allCategories() const;
    QString helpVideos() const;
    QString helpArticles() const;
    QString noMatchingArticles() const;
    QString updated() const;
    // The five quick texts above, in the order of their declaration.
    QStringList quickSearches() const;

    QString registrationType() const;
    QString personalAccount() const;
    QString organizationAccount() const;
    // "Personal account" for the recording "personal", "Organization account" for any other.
    QString recording(const QString &recordingId) const;
    QString play() const;
    QString pause() const;
    QString replay() const;
    QString chapters() const;
    QString videoPosition() const;
};
