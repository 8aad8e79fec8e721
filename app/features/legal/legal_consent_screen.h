#pragma once

#include "platform/scope_follower.h"

#include <QStringList>
#include <QWidget>

class MarkdownView;
class QCheckBox;
class QLabel;
class QPushButton;
class SegmentedSelector;

// The blocking screen of the legal consent gate: the outstanding documents behind a
// segmented selector, the agreement box and "Agree and continue". It only shows what the
// gate tells it and reports what the user does.
class LegalConsentScreen : public QWidget
{
    Q_OBJECT

public:
    struct View
    {
        QStringList outstanding;
        QString selected;
        // The selected document in each language.
        QString markdownEn;
        QString markdownZh;
        bool allOpened = false;
        bool agreed = false;
        bool saving = false;
        bool saveFailed = false;
    };

    explicit LegalConsentScreen(QWidget *parent = nullptr);

    void setView(const View &view);
    const View &view() const { return m_view; }

    // "Terms of Service" for "terms", "Privacy Policy" for any other key.
    static QString documentName(const QString &key, bool chinese);

Q_SIGNALS:
    void documentChosen(const QString &key);
    void agreementToggled(bool agreed);
    void acceptRequested();

private:
    void refresh();
    void showSegments();
    void applyTheme();

    View m_view;
    QLabel *m_title = nullptr;
    QLabel *m_intro = nullptr;
    SegmentedSelector *m_segments = nullptr;
    MarkdownView *m_document = nullptr;
    QLabel *m_hint = nullptr;
    QCheckBox *m_agree = nullptr;
    QLabel *m_failed = nullptr;
    QPushButton *m_accept = nullptr;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { refresh(); }, [this] { applyTheme(); })};
};
