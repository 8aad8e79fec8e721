#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>
#include <optional>

class ConsentTexts;
class QLabel;

// A titled section showing a recipient disclosure from the application's assets, read once
// when the section is built; when it cannot be read the section says so and the rest of the
// page is unaffected. SsoSharingSection and PushSharingSection are its two forms.
class SharingDisclosureSection : public QWidget
{
    Q_OBJECT

public:
    // The section's title and its failure notice, as members of ConsentTexts.
    struct Texts
    {
        QString (ConsentTexts::*title)() const;
        QString (ConsentTexts::*failure)() const;
    };

    SharingDisclosureSection(std::function<Json()> load,
                             Texts texts,
                             bool leadingDivider,
                             QWidget *parent = nullptr);

    bool hasDisclosure() const { return m_disclosure.has_value(); }

private:
    void refresh();

    Texts m_texts;
    std::optional<Json> m_disclosure;
    QLabel *m_title = nullptr;
    QLabel *m_failure = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
