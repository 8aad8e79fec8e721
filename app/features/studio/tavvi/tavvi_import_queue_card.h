#pragma once

#include "features/studio/tavvi/tavvi_import_page_state.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "platform/controls/outlined_card.h"

#include <optional>

class ModalSelectField;
class QLabel;
class QPushButton;
class QToolButton;

// The first piece of the import queue: its file's name, how many pieces wait, a collapsed
// preview of its text, the category to put it in, skip, and assign (or replace).
class TavviImportQueueCard : public OutlinedCard
{
    Q_OBJECT

public:
    static constexpr qsizetype kPreviewLength = 2000;

    explicit TavviImportQueueCard(QWidget *parent = nullptr);

    // The preview's text: the whole text up to kPreviewLength units, else that much and "…".
    static QString preview(const QString &text);

    // replaces: the chosen category already holds text.
    void refresh(const TavviStrings &texts,
                 const TavviImportPageState::Piece &piece,
                 qsizetype queued,
                 const std::optional<QString> &category,
                 bool replaces);

    QPushButton *assignButton() const { return m_assign; }
    QPushButton *skipButton() const { return m_skip; }
    ModalSelectField *categorySelect() const { return m_category; }
    QToolButton *previewToggle() const { return m_toggle; }

Q_SIGNALS:
    void categoryChosen(const QString &category);
    void skipRequested();
    void assignRequested();

private:
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_hint = nullptr;
    QToolButton *m_toggle = nullptr;
    QLabel *m_preview = nullptr;
    ModalSelectField *m_category = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_assign = nullptr;
    QString m_previewOf;
};
