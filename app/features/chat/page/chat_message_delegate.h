#pragma once

#include "features/chat/chat_message.h"

#include "core/theme/vantle_text_style.h"

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class VantleAppTheme;

// Paints one message of the plain conversation list: who wrote it and its text, wrapped.
// Heights are cached per record and width, so a streamed answer lays out its one row again.
class ChatMessageDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Style
    {
        int insetX = 0;
        int insetY = 0;
        int padding = 0;
        int gap = 0;
        int radius = 0;
        VantleTextStyle roleStyle;
        VantleTextStyle textStyle;
        QColor userFill;
        QColor assistantFill;
        QColor errorColor;

        static Style standard(const VantleAppTheme &theme);
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void setRoleLabels(QString user, QString assistant);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct CacheKey
    {
        const void *record = nullptr;
        int width = 0;
        bool dark = false;
        bool operator==(const CacheKey &) const = default;
    };
    friend size_t qHash(const CacheKey &key, size_t seed)
    {
        return qHashMulti(seed, key.record, key.width, key.dark);
    }

    QString m_userLabel;
    QString m_assistantLabel;
    struct CachedHeight
    {
        // A freed record's address may come back for a new one: the entry keeps its record.
        std::weak_ptr<const ChatMessage> record;
        int height = 0;
    };
    mutable QHash<CacheKey, CachedHeight> m_heights;
};
