#pragma once

#include "platform/scope_follower.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ModalSelectField;
class QLabel;
class QListView;
class QScrollArea;
class QAbstractScrollArea;
class QStringListModel;
class QVBoxLayout;

// The stage panel of the workspace, laid out by the size it is given: the card index (160
// wide, 220 when wide) beside the editor from 680 wide, a select above it below 680, and from
// 960 a 300 wide right panel with the header controls and the action bar. Below 960 the action
// bar stays fixed under the editor once the panel is 270 high, else it scrolls with the card.
class TavviDesktopWorkflow : public QWidget
{
    Q_OBJECT

public:
    enum class WidthClass { narrow, medium, wide };

    static constexpr int kMediumFrom = 680;
    static constexpr int kWideFrom = 960;
    static constexpr int kFixedFooterFrom = 270;
    static constexpr int kMediumIndexWidth = 160;
    static constexpr int kWideIndexWidth = 220;
    static constexpr int kRightPanelWidth = 300;

    struct Deck
    {
        QString title;
        QStringList labels;
        int index = 0;
        QString storageKey;
    };

    // Keeps the scroll position of an area under a key.
    using ScrollMemory = std::function<void(QAbstractScrollArea *area, const QString &key)>;

    // Takes header, cards and footer, which it moves between its areas as its size changes.
    TavviDesktopWorkflow(ScrollMemory memory,
                         QWidget *header,
                         QWidget *cards,
                         QWidget *footer,
                         QWidget *parent = nullptr);

    void setDeck(const Deck &deck);
    void setOnChanged(std::function<void(int)> onChanged) { m_onChanged = std::move(onChanged); }
    // The right panel's heading, chosen by the language of the view's own locale.
    void setActionsHeadings(const QString &english, const QString &chinese);

    WidthClass widthClass() const { return m_class; }
    bool footerFixed() const { return m_fixed; }
    // The areas, for tests: zero width when not shown.
    int indexWidth() const;
    int rightPanelWidth() const;
    QWidget *footerParent() const;
    QWidget *headerParent() const;
    QScrollArea *editorArea() const { return m_editorScroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void refreshTexts();
    void choose(int index);

    ScrollMemory m_memory;
    QString m_headingEnglish;
    QString m_headingChinese;
    QWidget *m_header = nullptr;
    QWidget *m_cards = nullptr;
    QWidget *m_footer = nullptr;
    Deck m_deck;
    std::function<void(int)> m_onChanged;
    WidthClass m_class = WidthClass::narrow;
    bool m_fixed = false;
    bool m_laidOut = false;

    QWidget *m_index = nullptr;
    QLabel *m_indexTitle = nullptr;
    QListView *m_indexList = nullptr;
    QStringListModel *m_indexModel = nullptr;
    QWidget *m_indexDivider = nullptr;
    ModalSelectField *m_select = nullptr;
    QScrollArea *m_editorScroll = nullptr;
    QVBoxLayout *m_editorColumn = nullptr;
    QVBoxLayout *m_fixedSlot = nullptr;
    QWidget *m_rightDivider = nullptr;
    QScrollArea *m_right = nullptr;
    QLabel *m_rightHeading = nullptr;
    QVBoxLayout *m_rightColumn = nullptr;
    bool m_syncing = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
