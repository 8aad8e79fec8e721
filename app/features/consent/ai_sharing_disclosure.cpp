#include "features/consent/ai_sharing_disclosure.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/legal/sharing_recipient_entry.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

AiSharingDisclosure::AiSharingDisclosure(Json state, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ai-sharing-disclosure"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingM);
    m_intro = new QLabel;
    m_intro->setObjectName(u"ai-sharing-disclosure-intro"_s);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    for (const Json &recipient : JsonRead::array(state, "recipients")) {
        if (recipient.is_object())
            column->addWidget(new SharingRecipientEntry(recipient));
    }
    m_closing = new QLabel;
    m_closing->setObjectName(u"ai-sharing-disclosure-closing"_s);
    m_closing->setWordWrap(true);
    column->addWidget(m_closing);
    refresh();
}

void AiSharingDisclosure::showEvent(QShowEvent *event)
{
    if (!m_connected) {
        m_connected = true;
        AppStringsScope::onStringsChanged(this, [this] { refresh(); });
        refresh();
    }
    QWidget::showEvent(event);
}

void AiSharingDisclosure::refresh()
{
    const bool chinese = strings(this).isChinese();
    m_intro->setText(
        chinese ? u"为提供聊天、智能体、图片、视频和语音等 AI 功能，KESTRIN "
                  u"会将您提交的提示词、相关对话"
                  u"上下文、选中的图片、文件、音视频及任务所需信息发送给以下接收方（按功能和路由使"
                  u"用）。"
                  u"内容可能包含个人信息。"_s
                : u"To provide AI chat, agents, image, video and voice features, KESTRIN sends "
                  u"your prompts, relevant conversation context, selected images, files, "
                  u"audio/video and information needed for the task to the recipients below, "
                  u"depending on the feature and route. This content may contain personal "
                  u"information."_s);
    m_closing->setText(
        chinese ? u"点击“同意共享”即授权上述处理。暂不同意时，不会发送本次请求。您可在“设置 → "
                  u"《第三方信息共享清单》”查看清单或撤回授权。撤回会阻止后续 AI 请求；已经提交的"
                  u"任务和数据仍按隐私政策处理。"_s
                : u"Allow sharing authorizes the processing described above. Choosing Not now "
                  u"sends no request. Review this list or withdraw permission in Settings → "
                  u"Third-party data sharing list. Withdrawal blocks future AI requests; "
                  u"previously submitted tasks and data remain subject to the Privacy Policy."_s);
}
