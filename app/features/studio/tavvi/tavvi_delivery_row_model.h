#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The rows of the delivery page, as painted cards: the manifest's items (with their check box
// for a bundle or an audio repair) and the delivery tasks. Each row is one value made by the
// page from its state; a reset replaces them all.
class TavviDeliveryPageState;
class TavviStrings;

class TavviDeliveryRowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Button
    {
        QString action;
        QString label;
        bool enabled = false;

        bool operator==(const Button &) const = default;
    };

    struct Row
    {
        // The item's or the job's id.
        QString key;
        QString title;
        QString subtitle;
        // Wrapped lines under the subtitle, the error in the theme's error colour.
        QString detail;
        QString error;
        // A check box in front of the title, when the row has one.
        std::optional<bool> checked;
        bool checkEnabled = false;
        QList<Button> buttons;

        bool operator==(const Row &) const = default;
    };

    // The actions of the rows' buttons.
    static inline const QString kPreview = QStringLiteral("preview");
    static inline const QString kAdopt = QStringLiteral("adopt");

    explicit TavviDeliveryRowModel(QObject *parent = nullptr);

    // The cards of the visible items for the chosen action (none for the editor draft), and
    // the rows of the delivery tasks, as the state stands.
    static QList<Row> itemRows(const TavviDeliveryPageState &state, const TavviStrings &texts);
    static QList<Row> taskRows(const TavviDeliveryPageState &state, const TavviStrings &texts);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }
    const Row *rowAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
};
