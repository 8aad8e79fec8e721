#pragma once

#include "features/dev_agent/view/development_suggestion_row.h"
#include "platform/scope_follower.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The framed panel of a suggestion menu between the message list and the composer: a heading,
// an optional status line and the rows, which scroll inside it. Nothing in it takes the focus,
// so a press leaves the focus in the composer's field. Screen readers see it as a list whose
// current item is the highlighted row.
class DevelopmentSuggestionPanel : public QFrame
{
    Q_OBJECT

public:
    using Activate = std::function<void(int index)>;

    explicit DevelopmentSuggestionPanel(const QString &key, QWidget *parent = nullptr);

    // Rows are reused in place, so a rebuild on every keystroke keeps the scroll position.
    void setContent(const QString &heading,
                    const QString &status,
                    const QList<DevelopmentSuggestionRow::Content> &rows,
                    int highlighted,
                    Activate activate);
    QString heading() const;
    QString status() const;
    QList<DevelopmentSuggestionRow *> rows() const { return m_rows; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // After the next frame, scrolls so the highlighted row stands in the middle of the panel.
    void scrollToHighlighted();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The scroll area takes the rows' height, no more; the panel's limit makes them scroll.
    void fitRows();
    void centreHighlighted();
    void refreshStyle();

    QLabel *m_heading = nullptr;
    QLabel *m_status = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<DevelopmentSuggestionRow *> m_rows;
    Activate m_activate;
    bool m_scrollPending = false;
    ScopeFollower m_scopes{this, ScopeFollower::style([this]() { refreshStyle(); })};
};
