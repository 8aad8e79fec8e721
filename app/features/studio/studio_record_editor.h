#pragma once

#include "features/studio/studio_edit_field.h"

#include "core/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>
#include <span>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The text row in the language of the nearest AppStringsScope at or above context.
QString studioLabel(const QWidget *context, StudioTextRow row);

// Opens the studio's form dialog over context on a deep copy of initial and completes with
// the edited copy, or none when it is cancelled or dismissed (a click beside it dismisses it).
// The specifications are constants: they outlive the dialog.
QCoro::Task<std::optional<Json>> showStudioRecordEditor(QWidget *context,
                                                        std::span<const StudioEditField> fields,
                                                        Json initial,
                                                        QString title,
                                                        std::span<const StudioEditRows> rows = {});

// The dialog of showStudioRecordEditor. Choice fields write into the draft at once; text
// inputs write on Save, Add and Remove item, and keep their typed text while their identity
// ("studio-edit-<key>", "<group>-<item>-<key>") stays.
class StudioRecordEditor : public QWidget
{
    Q_OBJECT

public:
    StudioRecordEditor(const StudioWorkflowTexts &texts,
                       std::span<const StudioEditField> fields,
                       const Json &initial,
                       const QString &title,
                       std::span<const StudioEditRows> rows,
                       std::shared_ptr<std::optional<Json>> result,
                       QWidget *parent = nullptr);

    const Json &draft() const { return m_draft; }
    void save();
    void cancel();
    void addItem(const StudioEditRows &group);
    void removeItem(const StudioEditRows &group, int itemKey);

private:
    struct Input
    {
        const StudioEditField *field = nullptr;
        QString group;
        int itemKey = -1;
        QWidget *box = nullptr;
        QWidget *editor = nullptr;
        QLabel *error = nullptr;
        bool used = false;
    };

    void rebuild();
    void addFields(QVBoxLayout *column,
                   Json &map,
                   std::span<const StudioEditField> fields,
                   const QString &prefix,
                   const QString &group,
                   int itemKey);
    QWidget *choiceField(Json &map,
                         const StudioEditField &field,
                         const QString &identity,
                         const QString &group,
                         int itemKey);
    Input &textInput(const Json &map,
                     const StudioEditField &field,
                     const QString &identity,
                     const QString &group,
                     int itemKey);
    Json *itemMap(const QString &group, int itemKey);
    bool validate();
    void saveForm();
    QString choiceLabel(const StudioEditField &field, std::string_view value) const;

    StudioWorkflowTexts m_texts;
    std::span<const StudioEditField> m_fields;
    std::span<const StudioEditRows> m_rows;
    Json m_draft;
    QHash<QString, QList<int>> m_itemKeys;
    int m_nextItemKey = 0;
    QHash<QString, Input> m_inputs;
    std::shared_ptr<std::optional<Json>> m_result;
    QWidget *m_form = nullptr;
    QScrollArea *m_scroll = nullptr;
};
