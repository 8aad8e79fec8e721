#pragma once

#include "platform/scope_follower.h"

#include <QTableView>

#include <memory>

class DevelopmentDiffDelegate;
class DevelopmentDiffModel;
class DevelopmentReview;

// The proposal as a list: one entry per changed file with its counts, the heading, then the
// patch's lines in the monospace face. Entries are made only as they come into view; one
// selection runs across all of them and copies as text. A table of one column, as its rows
// all have one height and it lays them out without visiting each (a list view does).
class DevelopmentDiffView : public QTableView
{
    Q_OBJECT

public:
    explicit DevelopmentDiffView(QWidget *parent = nullptr);

    void setReview(std::shared_ptr<DevelopmentReview> review);
    const std::shared_ptr<DevelopmentReview> &review() const;
    // Entries: the changed files, the heading, the patch's lines.
    int entryCount() const;
    QString entryText(int entry) const;
    // The selected entries as they are in the patch, one per line, in order.
    QString selectedText() const;
    void copy();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshLabels();
    void applyTheme();
    void fitContentWidth();
    void growContentWidth(int width);
    void applyColumnWidth();

    DevelopmentDiffModel *m_model = nullptr;
    DevelopmentDiffDelegate *m_delegate = nullptr;
    bool m_growing = false;
    ScopeFollower m_scopes{
        this,
        ScopeFollower::each([this] { refreshLabels(); }, [this] { applyTheme(); }),
        {.onlyOnChange = true}};
};
