#pragma once

#include "core/task_owner.h"
#include "features/developer/support/help_article.h"
#include "features/developer/support/help_guide.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

class SupportService;

// The help centre's lists in the chosen language, each with its own result; a reload keeps
// the previous result until the new one arrives, and only the newest load of a list applies.
class HelpCenterPageState : public QObject
{
    Q_OBJECT

public:
    template <typename T> struct List
    {
        bool loaded = false;
        bool failed = false;
        QList<T> items;
    };

    explicit HelpCenterPageState(SupportService &service, QObject *parent = nullptr);

    // Chooses the language and loads both lists in it.
    void load(const QString &languageCode);
    QCoro::Task<> loadArticles();
    QCoro::Task<> loadGuides();

    const std::optional<QString> &languageCode() const { return m_language; }
    const List<HelpArticle> &articles() const { return m_articles; }
    const List<HelpGuide> &guides() const { return m_guides; }

    // Empty for every category.
    const QString &category() const { return m_category; }
    void setCategory(const QString &category);

Q_SIGNALS:
    void changed();

private:
    SupportService &m_service;
    std::optional<QString> m_language;
    QString m_category;
    List<HelpArticle> m_articles;
    List<HelpGuide> m_guides;
    TaskOwner m_tasks;
};
