#pragma once

#include "core/app_exception.h"
#include "features/dev_agent/dev_agent_texts.h"

#include <QString>

// The one failure the coding agent's operations show to the user: a text of the area's table
// in both languages, with optional technical detail (as a rule a tool's trimmed stderr).
class DevelopmentException : public AppException
{
public:
    // A text of dev_agent_texts.inc, e.g. &DevAgentTexts::attachmentLimit.
    using Text = QString (DevAgentTexts::*)() const;

    explicit DevelopmentException(Text text, QString details = {});
    // A text with one value put in, the same in both languages (a label, a name).
    using TextWithValue = QString (DevAgentTexts::*)(const QString &) const;
    DevelopmentException(TextWithValue text, const QString &value, QString details = {});
    DevelopmentException(QString english, QString chinese, QString details = {});

    const QString &english() const { return m_english; }
    const QString &chinese() const { return m_chinese; }
    const QString &details() const { return m_details; }

    // The text in the chosen language; with details, a line feed and the details after it.
    QString message(bool chinese) const;
    // The English message with its details.
    QString toString() const { return message(false); }

private:
    QString m_english;
    QString m_chinese;
    QString m_details;
};
