#pragma once

#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <array>

class CircularProgressIndicator;
class ContentReportButton;
class QLabel;
class VideoBriefOptionPicker;
class VideoCardHeader;
class VideoCreationPageState;

// The product analysis: the fallback note, a spinner while analysing, then the product's
// name and summary and the four option pickers. Hidden when the brief was reported.
class VideoBriefCard : public OutlinedCard
{
    Q_OBJECT

public:
    explicit VideoBriefCard(VideoCreationPageState &state, QWidget *parent = nullptr);

    void refresh();
    VideoBriefOptionPicker *picker(int option) const { return m_pickers.at(option); }

private:
    void refreshTexts();

    VideoCreationPageState &m_state;
    VideoCardHeader *m_header = nullptr;
    ContentReportButton *m_report = nullptr;
    QLabel *m_fallback = nullptr;
    QWidget *m_analysing = nullptr;
    QLabel *m_analysingText = nullptr;
    QLabel *m_productName = nullptr;
    QLabel *m_summary = nullptr;
    std::array<VideoBriefOptionPicker *, 4> m_pickers{};
    QMetaObject::Connection m_reportsConnection;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
