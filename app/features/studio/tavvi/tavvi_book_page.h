#pragma once

#include "features/studio/tavvi/tavvi_share.h"

#include "core/json.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Every episode of a project as one book text, each episode under its marker line: edited as
// a whole, saved as "script.txt", and applied back to the document, where every existing
// episode must stay. The page keeps the document it was opened with and reads nothing else.
class TavviBookPage : public PageScaffold
{
    Q_OBJECT

public:
    using CanAuthor = std::function<bool()>;
    using Wrap = std::function<QWidget *(QWidget *page)>;

    static constexpr int kMinLines = 16;

    TavviBookPage(Json document, CanAuthor canAuthor, QWidget *parent = nullptr);
    ~TavviBookPage() override;

    // Pushes the page, wrapped by wrap when given, on context's navigator; completes when it
    // closes with the applied document, or none when the user left without applying.
    static QCoro::Task<std::optional<Json>>
    open(QWidget *context, Json document, CanAuthor canAuthor, Wrap wrap = {});

    QPlainTextEdit *editor() const { return m_editor; }
    QString errorText() const;
    QToolButton *exportButton() const { return m_export; }
    QPushButton *applyButton() const { return m_apply; }
    // Tests answer the save dialog.
    void setSaveDialog(TavviSaveDialog dialog) { m_saveDialog = std::move(dialog); }

private:
    void refresh();
    void fitEditor();
    void apply();

    Json m_document;
    CanAuthor m_canAuthor;
    std::shared_ptr<std::optional<Json>> m_outcome;
    TavviSaveDialog m_saveDialog;
    QToolButton *m_export = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_label = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_apply = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
