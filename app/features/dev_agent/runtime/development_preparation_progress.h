#pragma once

#include <QString>

#include <functional>

// Turns the preparation script's output lines into progress texts in both languages.
class DevelopmentPreparationProgress
{
public:
    using Report = std::function<void(const QString &english, const QString &chinese)>;

    // The organisation name trimmed, else the organisation id.
    static QString organizationLabel(const QString &name, const QString &id);

    DevelopmentPreparationProgress(QString label, Report report);

    // "kestrin-authorize <code>" asks for the browser (the code shown only when well formed);
    // "kestrin-verifying" says the authorisation arrived. Other lines report nothing.
    void read(const QString &line) const;

private:
    QString m_label;
    Report m_report;
};
