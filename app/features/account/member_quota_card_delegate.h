#pragma once

#include "features/account/member_quota_card_content.h"
#include "features/account/org_card_delegate.h"

// Paints a member's card: the header with the status chip, the LLM and compute usage with
// their bars, the tags, and the "Activity" and "Edit" buttons, which it reports when clicked.
//
//   +- 16 ---------------------------------------------+
//   | (o) label                              [status] | header 40
//   |     role                                        |
//   |  12                                             |
//   | LLM used / LLM quota                            | usage 60
//   | 0 credits / No cap                              |
//   | [=========-------------------------]  42%       |
//   |  12                                             |
//   | Compute used / Compute quota (i)                | usage 60
//   |  ...                                            |
//   | [tag] [tag] (wrapping, 8 apart)                 | tags
//   |                          [Activity]   [Edit]    | buttons 36
//   +-------------------------------------------------+
class MemberQuotaCardDelegate : public OrgCardDelegate
{
    Q_OBJECT

public:
    enum class Button { activity, edit };
    Q_ENUM(Button)

    static constexpr int kPadding = 16;
    static constexpr int kGap = 12;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kUsageHeight = 60;
    static constexpr int kTagHeight = 24;
    static constexpr int kButtonHeight = 36;
    static constexpr int kBarHeight = 8;
    // Between cards.
    static constexpr int kCardGap = 12;

    explicit MemberQuotaCardDelegate(QAbstractItemView *view);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event,
                   QAbstractItemView *view,
                   const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    MemberQuotaCardContent contentOf(const QModelIndex &index) const;
    // The button's rectangle in a card drawn in rect.
    QRect buttonRect(const QRect &rect, const QModelIndex &index, Button button) const;

Q_SIGNALS:
    void buttonClicked(const QModelIndex &index, MemberQuotaCardDelegate::Button button);

private:
    QRect cardRect(const QRect &rect) const;
    int tagsHeight(const QStringList &tags, int width) const;
    QRect infoRect(const QRect &card) const;
};
