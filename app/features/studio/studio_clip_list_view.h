#pragma once

#include "core/json.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>

// The clip lines of one timeline track, made on demand from the track's clips: title (the
// caption text, else the clip key) and "<start> ms · <duration> ms".
class StudioClipListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole };

    using QAbstractListModel::QAbstractListModel;

    // Resets only when clips differ from the shown ones.
    void setClips(QList<Json> clips);
    const Json &clip(int row) const { return m_clips.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Json> m_clips;
};

// The clip lines as a painted list, each with an edit button at its end; the button presses
// through the mouse, Enter on the current line and the accessibility action alike.
class StudioClipListView : public QListView
{
    Q_OBJECT

public:
    explicit StudioClipListView(QWidget *parent = nullptr);

    StudioClipListModel *clips() const { return m_model; }
    void setEditTooltip(const QString &tooltip);
    const QString &editTooltip() const { return m_editTooltip; }
    void setEditEnabled(bool enabled);
    bool editEnabled() const { return m_editEnabled; }
    void setOnEdit(std::function<void(int row)> onEdit) { m_onEdit = std::move(onEdit); }
    void edit(int row);
    QRect editRect(int row) const;
    void fitHeight();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    StudioClipListModel *m_model = nullptr;
    QString m_editTooltip;
    bool m_editEnabled = true;
    std::function<void(int row)> m_onEdit;
};
