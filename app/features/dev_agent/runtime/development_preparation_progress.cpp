/*
 * Recognises two marker lines in the sign-in script's output and answers each with a message built
 * in English and Chinese and handed to one callback. Reading a line changes no state, so each line
 * is judged on its own.
 */
#include "features/dev_agent/runtime/development_preparation_progress.h"

#include "core/strings/app_strings.h"
#include "features/dev_agent/dev_agent_texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString DevelopmentPreparationProgress::organizationLabel(const QString &name, const QString &id)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? id : trimmed;
}

DevelopmentPreparationProgress::DevelopmentPreparationProgress(QString label, Report report)
    : m_label(std::move(label)), m_report(std::move(report))
{}

void DevelopmentPreparationProgress::read(const QString &line) const
{
    // Without a callback the texts need not be built.
    if (!m_report)
        return;
    const DevAgentTexts english(AppStrings::english());
    const DevAgentTexts chinese(AppStrings::chinese());
    static const QString kAuthorize = u"kestrin-authorize "_s;
    if (line.startsWith(kAuthorize)) {
        static const QRegularExpression kCode(u"^[A-Z0-9]{4}-[A-Z0-9]{4}$"_s);
        const QString code = line.mid(kAuthorize.size()).trimmed();
        QString inEnglish = english.authorizeInBrowser(m_label);
        QString inChinese = chinese.authorizeInBrowser(m_label);
        // "AB12-CD34" is added to the message, "ab12-cd34" is not; the request to open the browser
        // goes out either way.
        if (kCode.match(code).hasMatch()) {
            inEnglish += english.verificationCode(code);
            inChinese += chinese.verificationCode(code);
        }
        m_report(inEnglish, inChinese);
    } else if (line == u"kestrin-verifying"_s) {
        m_report(english.checkingAuthorization(), chinese.checkingAuthorization());
    }
}
