#pragma once

#include "platform/scope_follower.h"

#include <QPlainTextEdit>

#include <memory>

class DevelopmentReview;

// The proposal as text: one line per changed file with its counts, the heading, then the
// patch's lines in the monospace face. One read-only document, so a selection runs across
// every entry and copies as text; its layout is made as it scrolls into view.
class DevelopmentDiffView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DevelopmentDiffView(QWidget *parent = nullptr);

    void setReview(std::shared_ptr<DevelopmentReview> review);
    const std::shared_ptr<DevelopmentReview> &review() const { return m_review; }
    // Entries: the changed files, the heading, the patch's lines.
    int entryCount() const;
    QString entryText(int entry) const;

private:
    void rebuild();
    void applyFonts();

    std::shared_ptr<DevelopmentReview> m_review;
    int m_files = 0;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { rebuild(); }, [this] { rebuild(); }),
                           {.onlyOnChange = true}};
};
