#pragma once

#include "features/account/org_audit_format.h"
#include "features/account/org_card_delegate.h"

// Paints an audit event's card: the action's mark, label and time, the actor, the target and
// one line per changed field.
//
//   +- 14 -------------------------------------+
//   | (o) 8 action label            2026-01-02 | 22
//   |  8                                       |
//   | Actor: ...                               | 20
//   | Target: ...                              | 20
//   |  6  field: before -> after  (each)       | 20
//   +------------------------------------------+  8 to the next card
class OrgAuditEventDelegate : public OrgCardDelegate
{
    Q_OBJECT

public:
    static constexpr int kPadding = 14;
    static constexpr int kTitleHeight = 22;
    static constexpr int kLineHeight = 20;
    static constexpr int kIconSize = 18;
    static constexpr int kCardGap = 8;

    explicit OrgAuditEventDelegate(QAbstractItemView *view);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    OrgAuditFormat::Card cardOf(const QModelIndex &index) const;
};
