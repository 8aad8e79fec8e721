/*
 * Shows the state's current download as a label and a status line beside a cancel button.
 * refresh() copies the values out of the state, and statusFor() turns the progress into words.
 * Nothing here listens for changes, so refresh() has to be called for each step to show.
 * Cancelling only forwards to the state; the view changes with the next refresh().
 */
#include "features/marketplace/desktop/panel/desktop_download_progress.h"

#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

DesktopDownloadProgress::DesktopDownloadProgress(DesktopAppsPanelState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"desktop-download-progress"_s);
    setMaximumWidth(kMaxWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingL, kPaddingS, kPaddingL, 0);
    row->setSpacing(kPaddingS);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kPaddingXs);
    m_label = new QLabel;
    m_label->setObjectName(u"desktop-download-progress-label"_s);
    m_label->setTextFormat(Qt::PlainText);
    m_status = new QLabel;
    m_status->setObjectName(u"desktop-download-progress-status"_s);
    m_status->setProperty("tone", u"muted"_s);
    lines->addWidget(m_label);
    lines->addWidget(m_status);
    row->addLayout(lines, 1);
    m_cancel = new QPushButton(MarketplaceTexts::forLocale().desktopCancelDownload());
    m_cancel->setObjectName(u"desktop-download-progress-cancel"_s);
    m_cancel->setProperty("variant", u"text"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_state.cancelDownload(); });
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    refresh();
}

QString DesktopDownloadProgress::statusFor(const std::optional<double> &progress)
{
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    if (!progress)
        return texts.desktopConnecting();
    // Compares exactly, not after rounding, so 0.9996 still counts as downloading although it is
    // printed as "100.0".
    if (*progress != 1.0)
        return texts.desktopDownloadingPercent(QString::number(*progress * 100, 'f', 1));
    return texts.desktopVerifying();
}

// Needs the label, status and button to exist, hence its place at the end of the constructor.
// Without a label in the state the text is cleared, so an old one doesn't linger.
void DesktopDownloadProgress::refresh()
{
    m_label->setText(m_state.progressLabel().value_or(QString()));
    m_status->setText(statusFor(m_state.progress()));
    m_cancel->setEnabled(m_state.canCancel());
}
