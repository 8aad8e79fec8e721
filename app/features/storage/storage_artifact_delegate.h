#pragma once

#include "features/storage/storage_layout.h"

#include "core/theme/vantle_text_style.h"
#include "platform/delegate_image_loader.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

struct VantleAppTheme;

// Paints the artifacts of the storage page: cards for the block and grid layouts, rows for the
// list. Thumbnails come from the loader, asked for only by what is painted; without a picture
// (another kind, no usable URL, a failed load) the kind's icon tile stands in.
class StorageArtifactDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Style
    {
        qreal radius = 8;
        qreal padding = 12;
        qreal lineGap = 4;
        qreal badgeInset = 10;
        qreal favoriteBadge = 26;
        qreal favoriteGlyph = 15;
        qreal videoBadge = 44;
        qreal videoGlyph = 22;
        qreal kindGlyph = 44;
        QColor card;
        QColor stroke;
        QColor tile;
        QColor onTile;
        QColor badge;
        QColor onBadge;
        VantleTextStyle title;
        VantleTextStyle meta;
        VantleTextStyle tags;

        static Style standard(const VantleAppTheme &theme);
    };

    static constexpr int kMenuButton = 32;
    static constexpr int kMenuGlyph = 19;

    explicit StorageArtifactDelegate(QObject *parent = nullptr);

    // Where the actions menu button of an item painted in itemRect sits: a disc over the
    // thumbnail's top right corner on cards, a plain button at the row's end.
    static QRect menuRect(StorageLayout layout, const QRect &itemRect);
    // The selection box of a list row the user may manage.
    static QRect checkboxRect(const QRect &itemRect);
    static constexpr int kCheckbox = 18;
    // The ids whose rows show a ticked box.
    void setSelectedIds(const QSet<QString> &ids) { m_selectedIds = ids; }
    bool isSelectedId(const QString &id) const { return m_selectedIds.contains(id); }

    void setLayout(StorageLayout layout) { m_layout = layout; }
    StorageLayout layout() const { return m_layout; }
    // Not owned; null paints every thumbnail as its kind tile.
    void setImageLoader(DelegateImageLoader *loader) { m_loader = loader; }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintCard(QPainter &p,
                   const QRectF &rect,
                   const QStyleOptionViewItem &option,
                   const QModelIndex &index,
                   const Style &style) const;
    void paintRow(QPainter &p,
                  const QRectF &rect,
                  const QStyleOptionViewItem &option,
                  const QModelIndex &index,
                  const Style &style) const;
    void paintThumbnail(QPainter &p,
                        const QRectF &rect,
                        const QStyleOptionViewItem &option,
                        const QModelIndex &index,
                        const Style &style) const;
    void paintMenuButton(QPainter &p, const QStyleOptionViewItem &option, const Style &style) const;
    void
    paintTexts(QPainter &p, const QRectF &rect, const QStringList &lines, const Style &style) const;

    StorageLayout m_layout = StorageLayout::block;
    QPointer<DelegateImageLoader> m_loader;
    QSet<QString> m_selectedIds;
};
