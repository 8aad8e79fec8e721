#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthSessionController;
class TavviScopeWatch;
class TavviService;

// The form of a new short-drama project for the organisation of the list's session: title,
// script, visual style and aspect ratio. It belongs to the user signed in when it was made and
// to that organisation; once either changes the fields are emptied and nothing is sent or
// applied any more. One creation runs at a time.
class CreateTavviProjectPageState : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTitleLimit = 120;
    static constexpr int kScriptLimit = 40000;

    struct Actions
    {
        // Closes the page with the created project.
        std::function<void(TavviProject project)> close;
        // A script file's text, none when cancelled; throws what pickTavviScript throws.
        std::function<QCoro::Task<std::optional<QString>>()> pickScript;
    };

    CreateTavviProjectPageState(std::shared_ptr<TavviService> service,
                                TavviSession session,
                                AuthSessionController &controller,
                                QObject *parent = nullptr);
    ~CreateTavviProjectPageState() override;

    // The five ratios, in the order offered.
    static QStringList ratios();

    void setActions(Actions actions) { m_actions = std::move(actions); }

    // Sends the project when not busy, the scope holds and both fields hold text; closes with
    // the answer while the scope still holds, else keeps the failure.
    QCoro::Task<> create();
    // Replaces the whole script with a file's text while the scope holds.
    QCoro::Task<> importScript();

    // The body create() sends, keys in the service's order.
    Json document() const;
    // Marks the blank fields; true when none is.
    bool validate();

    bool validScope() const;
    const TavviSession &session() const { return m_session; }
    const QString &title() const { return m_title; }
    const QString &script() const { return m_script; }
    const QString &style() const { return m_style; }
    const QString &ratio() const { return m_ratio; }
    bool busy() const { return m_busy; }
    const std::exception_ptr &error() const { return m_error; }
    bool titleMissing() const { return m_titleMissing; }
    bool scriptMissing() const { return m_scriptMissing; }

    void setTitle(const QString &title);
    void setScript(const QString &script);
    void setStyle(const QString &style);
    void setRatio(const QString &ratio);

Q_SIGNALS:
    void changed();
    // The script was replaced from outside the field (an import, a change of account).
    void fieldsReplaced();

private:
    void scopeChanged();

    std::shared_ptr<TavviService> m_service;
    TavviSession m_session;
    TavviScopeWatch *m_watch = nullptr;
    Actions m_actions;
    QString m_title;
    QString m_script;
    QString m_style = QStringLiteral("xianxia-live-action");
    QString m_ratio = QStringLiteral("16:9");
    bool m_busy = false;
    bool m_titleMissing = false;
    bool m_scriptMissing = false;
    std::exception_ptr m_error;
    TaskOwner m_tasks;
};
