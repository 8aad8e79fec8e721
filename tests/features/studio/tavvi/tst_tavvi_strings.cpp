/*
 * Pins the English and Chinese texts that TavviStrings gives for failures, labels and style
 * options. A failure travels through the table as a function holding a text, a JSON value or an
 * exception, and the test calls it once with each language. The failure rows check single codes
 * and also which rule wins when an exception type, a status and a known code meet. The remaining
 * tests look texts up by widget, compare labels, and build the style options from a session filled
 * by hand.
 */
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_style_option.h"

#include "core/api/api_request_exception.h"
#include "core/file_system_exception.h"
#include "core/format_exception.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A failure value as a page hands it over, turned into its message by the texts given.
struct FailureValue
{
    // Holds the call, not the value, because tavviError() is called with a QString, a Json or an
    // exception pointer. The column can then have one type, while each row keeps the argument type
    // it was made with.
    std::function<QString(const TavviStrings &)> message;
};

// Captures a copy of the code, because the row is evaluated long after the argument is gone. The
// same holds for the two helpers below.
FailureValue text(const QString &code)
{
    return {[code](const TavviStrings &texts) {
        return texts.tavviError(code);
    }};
}

// Passes the value as Json even when it holds a text, so it tests a different argument type from
// text().
FailureValue json(const Json &value)
{
    return {[value](const TavviStrings &texts) {
        return texts.tavviError(value);
    }};
}

// A template, so that the exception is stored with its own type. Taking a base class reference
// would slice it, and an ApiBillingRequiredException, for example, could no longer be told from
// other request failures.
template <typename Exception> FailureValue thrown(const Exception &exception)
{
    const std::exception_ptr failure = std::make_exception_ptr(exception);
    return {[failure](const TavviStrings &texts) {
        return texts.tavviError(failure);
    }};
}

// The message is fixed and is no known code, so the text a row gets can come only from the status
// or from "detail". The parameter is Json so that a row can also pass something other than text.
FailureValue detail(int status, const Json &code)
{
    return thrown(ApiRequestException(u"request failed"_s, status, Json{{"detail", code}}));
}

// The fallback in both languages. Rows expect it for unknown codes, and also for known codes that
// arrive in a place which is not read.
const QString kGeneralEnglish =
    u"The operation did not finish. Check your connection and refresh task status before retrying."_s;
const QString kGeneralChinese = u"操作未完成，请检查网络并刷新任务状态后重试。"_s;

} // namespace

// QTest::addColumn() and QFETCH handle values through the meta type system, so both types are
// declared to it. The macro specialises a template and therefore stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(FailureValue)
Q_DECLARE_METATYPE(Json)

class TestTavviStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorMessages_data();
    void errorMessages();
    void languages_data();
    void languages();
    void labels();
    void previewAndGalleryErrors();
    void styleOptions_data();
    void styleOptions();
};

void TestTavviStrings::errorMessages_data()
{
    QTest::addColumn<FailureValue>("value");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    // Taken from AppStrings instead of being written out, so the rows check that the message is
    // the app-wide one and keep passing when its wording changes.
    const QString billingEnglish = AppStrings::english().billingRequiredMessage();
    const QString billingChinese = AppStrings::chinese().billingRequiredMessage();
    QTest::newRow("1 billing required")
        << thrown(ApiBillingRequiredException(Json{{"detail", "billing_required"}}, {}))
        << billingEnglish << billingChinese;
    // "Job not found" has a message of its own further down. Getting the billing text instead
    // shows that the exception type is looked at before the code in the body.
    QTest::newRow("1 insufficient credits with a table code")
        << thrown(ApiInsufficientCreditsException(Json{{"detail", "Job not found"}}, {}))
        << billingEnglish << billingChinese;
    // The same check for the status: 401 wins over a code that would otherwise be found.
    QTest::newRow("2 401 request with a table code")
        << detail(401, "Job not found") << u"Session expired. Sign in again."_s
        << u"登录已过期，请重新登录。"_s;
    // Here the exception type decides again; its body holds required_fields, which has its own
    // message in row 38.
    QTest::newRow("2 login required, any body")
        << thrown(
               ApiLoginRequiredException(u"Login required"_s, Json{{"detail", "required_fields"}}))
        << u"Session expired. Sign in again."_s << u"登录已过期，请重新登录。"_s;
    const QString validationEnglish =
        u"The server could not validate the project, possibly due to an API version mismatch. Your local draft is kept. Check the project and short-drama service version."_s;
    const QString validationChinese =
        u"项目内容未通过服务端校验，可能是接口版本不兼容。本地草稿已保留，请检查项目内容及短剧服务版本。"_s;
    QTest::newRow("4 422 without a body") << thrown(ApiRequestException(u"Unprocessable"_s, 422))
                                          << validationEnglish << validationChinese;
    // With status 422 even a known code gives the validation text. The same code with status 400
    // gives the message of row 38.
    QTest::newRow("4 422 whose detail is required_fields")
        << detail(422, "required_fields") << validationEnglish << validationChinese;
    // The one code in these rows that gets past the 422 rule, so it must be tested before the
    // status. Swapping the two tests would replace its advice with the general validation text.
    QTest::newRow("3 422 with the style upgrade code")
        << detail(422, "episode_style_server_upgrade_required")
        << u"This server does not support episode-specific styles. Your local draft is kept. Update the short-drama service before saving episodes with different styles."_s
        << u"当前服务版本不支持分集风格，暂时无法保存不同风格的分集。本地草稿已保留，请升级短剧服务后重试。"_s;

    // Every text row, as a plain text and as the "detail" of a request failure.
    const auto code =
        [](const char *name, const QString &value, const QString &english, const QString &chinese) {
            QTest::newRow(name) << text(value) << english << chinese;
            QTest::newRow(qPrintable(QString::fromUtf8(name) + u" as detail"_s))
                << detail(400, value) << english << chinese;
        };
    code(
        "3 episode_style_server_upgrade_required",
        u"episode_style_server_upgrade_required"_s,
        u"This server does not support episode-specific styles. Your local draft is kept. Update the short-drama service before saving episodes with different styles."_s,
        u"当前服务版本不支持分集风格，暂时无法保存不同风格的分集。本地草稿已保留，请升级短剧服务后重试。"_s);
    code(
        "5 story_response_unusable_closed",
        u"story_response_unusable_closed"_s,
        u"Unusable response; task closed. Original charges are unchanged. You may choose to analyze again."_s,
        u"解析结果无法使用，任务已关闭。原请求费用不变，可自行选择重新解析。"_s);
    code(
        "6 story_response_truncated",
        u"story_response_truncated"_s,
        u"The model returned unusable analysis. Try recovery before submitting another generation."_s,
        u"模型返回的解析内容无效。请尝试恢复解析，勿反复提交生成。"_s);
    // This code and the next share the beginning gateway_http_ but have different messages, so the
    // number at the end has to be compared too.
    code(
        "7 gateway_http_502",
        u"gateway_http_502"_s,
        u"Gateway error (502). The original outcome is unconfirmed. Review the task and usage before generating again."_s,
        u"网关返回异常（502），原请求结果尚未确认。请先核对任务和用量，勿重复生成。"_s);
    code("8 gateway_http_402",
         u"gateway_http_402"_s,
         u"Gateway billing admission failed. Check your plan, member quota and wallet settings."_s,
         u"模型网关计费校验未通过，请检查套餐、成员额度和钱包设置。"_s);
    // Codes may be short identifiers or, as in the next call, whole sentences. Both kinds are
    // compared as complete texts, so a changed word or punctuation mark in a sentence leads to the
    // fallback.
    code(
        "9 uncertain_request_closed",
        u"uncertain_request_closed"_s,
        u"Uncertain request closed. Its billing outcome still needs review; a new generation may charge again."_s,
        u"异常请求已关闭，原计费结果仍待核对；重新生成可能再次计费。"_s);
    code(
        "10 Shared production settings are locked while episode tasks are active",
        u"Shared production settings are locked while episode tasks are active"_s,
        u"Episode tasks lock shared assets, project title, ratio and model settings. Idle episodes remain editable."_s,
        u"其他剧集任务进行中，共享素材、作品名称、画幅与模型设置暂时锁定。仍可编辑空闲剧集。"_s);
    code("11 Wait for this episode task before editing",
         u"Wait for this episode task before editing"_s,
         u"This episode has an unfinished task. You can switch to another episode."_s,
         u"本集任务尚未结束，可先切换其他剧集。"_s);
    // Three codes share this message. Rows whose names begin with the same number expect the same
    // text, so a change of wording must be made in each of them.
    code("12 Episode version changed; reload before starting a task",
         u"Episode version changed; reload before starting a task"_s,
         u"The production version or media selection changed. Refresh and select again."_s,
         u"制作版本或素材选择已变更，请刷新后重新选择。"_s);
    code("12 episode_version_not_found",
         u"episode_version_not_found"_s,
         u"The production version or media selection changed. Refresh and select again."_s,
         u"制作版本或素材选择已变更，请刷新后重新选择。"_s);
    code("12 invalid_media_selection",
         u"invalid_media_selection"_s,
         u"The production version or media selection changed. Refresh and select again."_s,
         u"制作版本或素材选择已变更，请刷新后重新选择。"_s);
    code("13 Task already started; queued cancellation is unavailable",
         u"Task already started; queued cancellation is unavailable"_s,
         u"The task has started and cannot be cancelled as queued. Refresh its status."_s,
         u"任务已经开始，不能再取消排队。请刷新查看状态。"_s);
    code(
        "14 Only a confirmed failed subtitle task can be retried",
        u"Only a confirmed failed subtitle task can be retried"_s,
        u"Subtitles can be retried only after a confirmed failure with no other active episode tasks. Review the task status."_s,
        u"仅明确失败且本集没有其他活动任务时可重试字幕，请先核对任务状态。"_s);
    // Starts with the same words as a code of row 49 and differs only at the end ("before
    // retrying" against "before starting another"). Matching on the common beginning would mix up
    // two different pieces of advice.
    code(
        "14 Finish or reconcile the current job before retrying",
        u"Finish or reconcile the current job before retrying"_s,
        u"Subtitles can be retried only after a confirmed failure with no other active episode tasks. Review the task status."_s,
        u"仅明确失败且本集没有其他活动任务时可重试字幕，请先核对任务状态。"_s);
    code(
        "15 subtitle_burn_unavailable",
        u"subtitle_burn_unavailable"_s,
        u"The server cannot burn subtitles. Contact your administrator, or turn off subtitles and export again. ASR was not called."_s,
        u"服务器缺少字幕合成组件，请联系管理员，或关闭添加字幕后重新合成。本次未调用语音识别。"_s);
    // This code is also tested below as the message of a request failure that has neither status
    // nor body.
    code("16 download_scope_changed",
         u"download_scope_changed"_s,
         u"Your account or organization changed. Go back and reopen the project."_s,
         u"账户或组织已切换，请返回后重新打开项目。"_s);
    // Both codes of this group return below inside a FormatException and a FileSystemException,
    // where the same message is expected.
    code("17 media_download_incomplete",
         u"media_download_incomplete"_s,
         u"Download incomplete. Available progress was kept. Retry to continue."_s,
         u"下载未完成，已保留可用进度。请重试继续下载。"_s);
    code("17 media_download_range_invalid",
         u"media_download_range_invalid"_s,
         u"Download incomplete. Available progress was kept. Retry to continue."_s,
         u"下载未完成，已保留可用进度。请重试继续下载。"_s);
    // Other rows use this code as a known text in the wrong place or next to a stronger rule. If
    // it were taken out of the table, those expecting the fallback would pass without showing
    // anything.
    code("18 Job not found",
         u"Job not found"_s,
         u"This task is unavailable or does not belong to the current account and organization."_s,
         u"该任务已不可用，或不属于当前账号和组织。"_s);
    code("18 Project not found",
         u"Project not found"_s,
         u"This task is unavailable or does not belong to the current account and organization."_s,
         u"该任务已不可用，或不属于当前账号和组织。"_s);
    code(
        "19 story_checkpoint_unavailable",
        u"story_checkpoint_unavailable"_s,
        u"No complete saved response is available. The task remains locked. Contact support with the task and request IDs."_s,
        u"没有找到可恢复的完整响应，任务仍保留锁定。请联系支持并提供任务 ID 和请求 ID。"_s);
    code("20 story_recovery_wrong_state",
         u"story_recovery_wrong_state"_s,
         u"Task state changed. Refresh to check its status."_s,
         u"任务状态已变更，请刷新后查看。"_s);
    code("21 story_recovery_project_changed",
         u"story_recovery_project_changed"_s,
         u"The project changed; the old result cannot be safely applied. Contact support."_s,
         u"项目内容已变更，无法安全回填旧结果。请联系支持。"_s);
    code("22 unsupported_visual_style",
         u"unsupported_visual_style"_s,
         u"Select a supported visual style before generating."_s,
         u"请选择受支持的视觉风格后再生成。"_s);
    code("23 shot_characters_required",
         u"shot_characters_required"_s,
         u"Select the visible cast for each shot, or select no visible characters."_s,
         u"请为分镜选择出场角色，或明确选择无人出镜。"_s);
    code("24 shot_scene_required",
         u"shot_scene_required"_s,
         u"Select the location for each shot first."_s,
         u"请先为分镜选择对应场景。"_s);
    code("25 shot_character_binding_invalid",
         u"shot_character_binding_invalid"_s,
         u"Shot cast changed. Select its characters again."_s,
         u"分镜关联的角色已变更，请重新选择角色。"_s);
    code("26 shot_scene_binding_invalid",
         u"shot_scene_binding_invalid"_s,
         u"Shot location changed. Select its location again."_s,
         u"分镜关联的场景已变更，请重新选择场景。"_s);
    code(
        "27 reference_model_required",
        u"reference_model_required"_s,
        u"Choose an image or video model that supports reference images. No generation model was called."_s,
        u"当前模型不支持参考图，请更换图片或视频模型。此次未调用生成模型。"_s);
    code(
        "28 too_many_character_references",
        u"too_many_character_references"_s,
        u"This shot exceeds the model’s reference image limit. Reduce its cast or change the model."_s,
        u"该镜头的角色与场景参考图超过模型上限，请减少出场角色或更换模型。"_s);
    code(
        "29 generation_capabilities_unavailable",
        u"generation_capabilities_unavailable"_s,
        u"Model capabilities could not be verified. No generation model was called. Try again later."_s,
        u"暂时无法核验模型能力，此次未调用生成模型，请稍后重试。"_s);
    code("30 reference_image_unavailable",
         u"reference_image_unavailable"_s,
         u"A reference image is unfinished or unavailable. Check its task before generating."_s,
         u"参考图尚未完成或文件不可用，请检查参考图任务后再生成。"_s);
    code("31 reference_image_invalid",
         u"reference_image_invalid"_s,
         u"The reference image is invalid. Regenerate it."_s,
         u"参考图文件无效，请重新生成参考图。"_s);
    code("32 reference_image_too_large",
         u"reference_image_too_large"_s,
         u"The reference image cannot fit the model limit. Regenerate it."_s,
         u"参考图无法压缩至模型限制，请重新生成参考图。"_s);
    code(
        "33 reference_identity_or_style_changed",
        u"reference_identity_or_style_changed"_s,
        u"Cast, location, style or references changed. Regenerate related shot images and videos."_s,
        u"人物、场景、风格或参考图已变更，请重新生成关联的分镜图与视频。"_s);
    code("34 Generate current shot reference images first",
         u"Generate current shot reference images first"_s,
         u"Generate the current shot images and check cast and style before generating videos."_s,
         u"请先生成当前分镜的参考图，确认人物与画风后再生成视频。"_s);
    code("35 Wait for current generation before review",
         u"Wait for current generation before review"_s,
         u"Wait until generation completes for this stage before approving."_s,
         u"请等待当前阶段全部生成完成后再确认。"_s);
    code("36 workflow_cancelled",
         u"workflow_cancelled"_s,
         u"Production ended. Completed media is kept; revise and start again when ready."_s,
         u"本次制作已结束，已完成素材保留，可调整后重新制作。"_s);
    code("37 reported_content_hidden",
         u"reported_content_hidden"_s,
         u"This response has been hidden. Thank you for your report; it will be reviewed."_s,
         u"此回答已被屏蔽，感谢您的反馈，我们将进行审核。"_s);
    // Also used above with status 422 and with a login failure, where other rules win over this
    // message.
    code("38 required_fields",
         u"required_fields"_s,
         u"Fill in the title, script, and required details for each character, scene and shot."_s,
         u"请填写作品名称、剧本，以及每个角色、场景和分镜的必填内容。"_s);
    // Kept apart from row 40: this message is about an edit that could not be merged and tells the
    // user to copy it first, while the other only asks for a refresh.
    code(
        "39 project_save_conflict",
        u"project_save_conflict"_s,
        u"The same content changed in the cloud. Your draft is kept. Copy the edits you need before refreshing and merging."_s,
        u"云端也修改了相同内容，无法自动合并。本地草稿仍保留，请先复制需要保留的内容，再刷新并合并。"_s);
    code("40 Project changed; reload before saving",
         u"Project changed; reload before saving"_s,
         u"The project changed on another device. Refresh before editing."_s,
         u"项目已在其他端更新，请刷新后再编辑。"_s);
    code("41 Selected shots need completed videos",
         u"Selected shots need completed videos"_s,
         u"Selected shot videos have changed. Refresh and select again."_s,
         u"所选分镜的视频已变更，请刷新后重新选择。"_s);
    code("41 Selected shot not found",
         u"Selected shot not found"_s,
         u"Selected shot videos have changed. Refresh and select again."_s,
         u"所选分镜的视频已变更，请刷新后重新选择。"_s);
    // Not grouped with the "not found" codes of row 18: a missing workflow asks for a refresh of
    // the project, not for a check of the account.
    code("42 Workflow not found",
         u"Workflow not found"_s,
         u"Workflow not found. Refresh the project."_s,
         u"未找到分步制作任务，请刷新。"_s);
    code("43 Workflow already finished",
         u"Workflow already finished"_s,
         u"This production has finished. Refresh to view the result."_s,
         u"本次制作已结束，请刷新查看结果。"_s);
    code("44 workflow_stopped",
         u"workflow_stopped"_s,
         u"Production stopped. Remaining steps were not executed. Check the failed task."_s,
         u"分步制作已停止，后续步骤未执行，请查看失败任务。"_s);
    code("45 Transitions must match selected shot order",
         u"Transitions must match selected shot order"_s,
         u"Shot order changed. Configure transitions again."_s,
         u"镜头顺序已变更，请重新设置转场。"_s);
    code("46 No videos to export",
         u"No videos to export"_s,
         u"Complete at least one shot video to export."_s,
         u"先完成至少一个分镜视频，即可导出。"_s);
    code("47 Captions exceed video duration",
         u"Captions exceed video duration"_s,
         u"Captions exceed the selected video’s duration. Adjust the timing."_s,
         u"字幕超出所选成片的时长，请调整时间。"_s);
    code(
        "48 Select a completed export of the current shots",
        u"Select a completed export of the current shots"_s,
        u"Shots have changed. Export the current shots before transcribing or editing subtitles."_s,
        u"分镜已修改。请先导出当前分镜，再识别或编辑字幕。"_s);
    // Two codes for the same situation: one refuses a new job, the other refuses an edit while a
    // job is active.
    code("49 Finish or reconcile the current job before starting another",
         u"Finish or reconcile the current job before starting another"_s,
         u"Wait for the current task or reconcile its outcome first."_s,
         u"请先等待当前任务完成，或核对待处理的任务。"_s);
    code("49 Wait for the active job before editing",
         u"Wait for the active job before editing"_s,
         u"Wait for the current task or reconcile its outcome first."_s,
         u"请先等待当前任务完成，或核对待处理的任务。"_s);
    code("50 Organization already has three active tasks",
         u"Organization already has three active tasks"_s,
         u"Your organization has reached its active task limit. Try again later."_s,
         u"组织当前运行任务已达上限，请稍后重试。"_s);
    code("51 submission_result_unknown_do_not_retry",
         u"submission_result_unknown_do_not_retry"_s,
         u"Check this task in usage billing before generating again."_s,
         u"任务结果待核对，请在用量账单中确认，勿重复生成。"_s);
    code("51 result_invalid_reconcile_in_kestrin",
         u"result_invalid_reconcile_in_kestrin"_s,
         u"Check this task in usage billing before generating again."_s,
         u"任务结果待核对，请在用量账单中确认，勿重复生成。"_s);
    // Both limits are written into the texts themselves, so the two languages have to be changed
    // together.
    code("52 import_too_large",
         u"import_too_large"_s,
         u"Scripts may contain up to 150 KB and 40,000 characters."_s,
         u"剧本文件最多 150 KB、40,000 字。"_s);
    // A code that is in no row above ends in the fallback; the text of the code itself is not
    // shown to the user.
    QTest::newRow("53 unknown code")
        << text(u"something_else"_s) << kGeneralEnglish << kGeneralChinese;

    // Edge cases of the code.
    QTest::newRow("5 not 6: schema prefix")
        << text(u"story_schema_invalid:x"_s)
        << u"The model returned unusable analysis. Try recovery before submitting another generation."_s
        << u"模型返回的解析内容无效。请尝试恢复解析，勿反复提交生成。"_s;
    // Differs from the known "Job not found" only in two capital letters and is not recognised.
    QTest::newRow("codes are case-sensitive")
        << text(u"Job Not Found"_s) << kGeneralEnglish << kGeneralChinese;
    // "detail" is present but is a list, so no code is read from it, and the known code under
    // "error" is not used in its place.
    QTest::newRow("detail a list, error a code")
        << thrown(ApiRequestException(
               u"Unprocessable"_s,
               400,
               Json{{"detail", Json::array({"title"})}, {"error", "Job not found"}}))
        << kGeneralEnglish << kGeneralChinese;
    // Only when "detail" is absent does "error" supply the code. The row above shows that an
    // unusable "detail" is not enough.
    QTest::newRow("error without detail")
        << thrown(ApiRequestException(u"failed"_s, 409, Json{{"error", "project_save_conflict"}}))
        << u"The same content changed in the cloud. Your draft is kept. Copy the edits you need before refreshing and merging."_s
        << u"云端也修改了相同内容，无法自动合并。本地草稿仍保留，请先复制需要保留的内容，再刷新并合并。"_s;
    // A number is not turned into text and looked up; the fallback applies to it here and to the
    // bare JSON number below.
    QTest::newRow("a number as detail") << detail(400, 38) << kGeneralEnglish << kGeneralChinese;
    // A JSON string is treated like the plain text it holds, without its quotes.
    QTest::newRow("a JSON text")
        << json(Json("workflow_stopped"))
        << u"Production stopped. Remaining steps were not executed. Check the failed task."_s
        << u"分步制作已停止，后续步骤未执行，请查看失败任务。"_s;
    QTest::newRow("a JSON number") << json(Json(17)) << kGeneralEnglish << kGeneralChinese;
    // A null text is accepted as input and gets the fallback, not an empty message.
    QTest::newRow("a null text") << text(QString()) << kGeneralEnglish << kGeneralChinese;
    const QString incompleteEnglish =
        u"Download incomplete. Available progress was kept. Retry to continue."_s;
    const QString incompleteChinese = u"下载未完成，已保留可用进度。请重试继续下载。"_s;
    // For this exception type the message itself is read as the code.
    QTest::newRow("format error range invalid")
        << thrown(FormatException(u"media_download_range_invalid"_s)) << incompleteEnglish
        << incompleteChinese;
    // The code is the second argument. The path in front of it must not become part of what is
    // looked up, or the code would not be found.
    QTest::newRow("file-system error incomplete")
        << thrown(FileSystemException(u"/tmp/a.mp4"_s, u"media_download_incomplete"_s))
        << incompleteEnglish << incompleteChinese;
    // Here the exception has no status and no body, only a message, and the code in that message
    // is still recognised.
    QTest::newRow("scope change as the client raises it")
        << thrown(ApiRequestException(u"download_scope_changed"_s))
        << u"Your account or organization changed. Go back and reopen the project."_s
        << u"账户或组织已切换，请返回后重新打开项目。"_s;
    // The counterpart to the row above: the same form with another known code gives the fallback.
    // The message of such a failure is therefore not looked up in the whole table.
    QTest::newRow("other request failure without a body keeps its text form")
        << thrown(ApiRequestException(u"Job not found"_s)) << kGeneralEnglish << kGeneralChinese;
    // A 500 has no message of its own here, unlike 401 and 422.
    QTest::newRow("500 without a body") << thrown(ApiRequestException(u"Server error"_s, 500))
                                        << kGeneralEnglish << kGeneralChinese;
    // The text of a foreign exception is not read as a code, even when it equals one. The next row
    // expects the same of a plain AppException.
    QTest::newRow("an unrelated exception")
        << thrown(std::runtime_error("Job not found")) << kGeneralEnglish << kGeneralChinese;
    QTest::newRow("an exception of no known kind")
        << thrown(AppException(u"Job not found"_s)) << kGeneralEnglish << kGeneralChinese;
    // Built by hand because thrown() always wraps a real exception. Rethrowing a null pointer is
    // undefined behaviour in C++, so tavviError() has to handle this case before it looks inside.
    QTest::newRow("no exception") << FailureValue{[](const TavviStrings &texts) {
        return texts.tavviError(std::exception_ptr());
    }} << kGeneralEnglish << kGeneralChinese;
}

void TestTavviStrings::errorMessages()
{
    QFETCH(FailureValue, value);
    QFETCH(QString, english);
    QFETCH(QString, chinese);

    // The same value is asked twice, so a held exception must survive being examined and give its
    // message again in the second language.
    QCOMPARE(value.message(TavviStrings(AppStrings::english())), english);
    QCOMPARE(value.message(TavviStrings(AppStrings::chinese())), chinese);
}

void TestTavviStrings::languages_data()
{
    // 0 puts the widget outside any scope, 1 inside an English one and 2 inside a Chinese one.
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("title");

    QTest::newRow("outside every scope") << 0 << u"Short drama"_s;
    QTest::newRow("English scope") << 1 << u"Short drama"_s;
    QTest::newRow("Chinese scope") << 2 << u"短剧制作"_s;
}

void TestTavviStrings::languages()
{
    QFETCH(int, scope);
    QFETCH(QString, title);

    // Has no scope above it. In row 0 it is the widget looked up, and English is expected as the
    // default.
    QLabel bare;
    AppStringsScope window(scope == 2 ? AppStrings::chinese() : AppStrings::english());
    auto *label = new QLabel;
    // The lookup starts from the widget, so the label must be placed in the scope before of() is
    // called.
    window.setChild(label);
    const QWidget *widget = scope == 0 ? static_cast<QWidget *>(&bare) : label;

    const TavviStrings texts = TavviStrings::of(widget);
    QCOMPARE(texts.isChinese(), scope == 2);
    QCOMPARE(texts.tavviTitle(), title);
    // German is neither of the two languages and falls back to English. This does not depend on
    // the row.
    QCOMPARE(TavviStrings(AppStrings::forLocale(QLocale(QLocale::German))).tavviTitle(),
             u"Short drama"_s);
}

void TestTavviStrings::labels()
{
    const TavviStrings english(AppStrings::english());
    const TavviStrings chinese(AppStrings::chinese());

    // The order is part of the check, since a stage is addressed by its index: the export stage is
    // the fifth entry and has index 4.
    QCOMPARE(english.tavviStages(),
             QStringList({u"Script"_s,
                          u"Characters & scenes"_s,
                          u"Storyboard"_s,
                          u"Video"_s,
                          u"Export & subtitles"_s}));
    QCOMPARE(
        chinese.tavviStages(),
        QStringList({u"剧本"_s, u"角色与场景"_s, u"分镜制作"_s, u"视频制作"_s, u"成片与字幕"_s}));
    // The escape spells out the typographic apostrophe, so a straight one in the text would fail
    // here.
    QVERIFY(english.tavviGenerationCost().contains(u"organization\u2019s"_s));
    QCOMPARE(english.tavviKind(u"jianying"_s), u"Jianying draft"_s);
    QCOMPARE(chinese.tavviKind(u"repair_audio"_s), u"修复音轨"_s);
    // A missing kind gives a general word, and a missing status in the next line reads as nothing
    // generated yet, so neither label is left blank.
    QCOMPARE(english.tavviKind(QString()), u"Task"_s);
    QCOMPARE(english.tavviStatus(QString()), u"Not generated"_s);
    QCOMPARE(chinese.tavviStatus(u"running"_s), u"生成中"_s);
    QCOMPARE(english.tavviStatus(u"needs_reconciliation"_s),
             u"Review usage before submitting again"_s);
    QCOMPARE(
        english.tavviReferenceDescription(u"prop"_s),
        u"Prop references keep shape, materials and appearance consistent across related shots."_s);
    QCOMPARE(chinese.tavviReferenceDescription(u"character"_s),
             u"定妆图固定角色身份、服装与视觉风格，供关联分镜复用。"_s);
    // The Chinese text comes first and the English second. Both are plain strings, so swapped
    // arguments would still compile; these two lines fix the order.
    QCOMPARE(english.tavviText(u"中文"_s, u"English"_s), u"English"_s);
    QCOMPARE(chinese.tavviText(u"中文"_s, u"English"_s), u"中文"_s);
}

void TestTavviStrings::previewAndGalleryErrors()
{
    const TavviStrings english(AppStrings::english());
    const TavviStrings chinese(AppStrings::chinese());

    // A missing handler means that the player is not part of the running app, so the user is told
    // to rebuild. An error reported by the player, as in the next check, only asks for another
    // try.
    QCOMPARE(english.tavviPreviewError(
                 std::make_exception_ptr(MissingHandlerException(u"kestrin/video"_s, u"open"_s))),
             u"The video player is not loaded. Rebuild, reinstall and restart the app."_s);
    QCOMPARE(chinese.tavviPreviewError(
                 std::make_exception_ptr(PlatformChannelException(u"VideoError"_s, u"bad"_s))),
             u"视频暂时无法播放，请重试。"_s);
    // A failure that does not come from the player gets the message of its code, the same text as
    // in row 17 of the table above.
    QCOMPARE(english.tavviPreviewError(
                 std::make_exception_ptr(FormatException(u"media_download_incomplete"_s))),
             u"Download incomplete. Available progress was kept. Retry to continue."_s);
    // Gallery failures are chosen by an enum, not by a code. The four checks cover each of the
    // values named here in one language only.
    QCOMPARE(english.tavviGalleryError(TavviGalleryFailure::accessDenied),
             u"Photo access was denied. You can still save using the system share sheet."_s);
    QCOMPARE(chinese.tavviGalleryError(TavviGalleryFailure::notEnoughSpace),
             u"设备存储空间不足，请清理空间后再保存。"_s);
    QCOMPARE(english.tavviGalleryError(TavviGalleryFailure::unsupportedFormat),
             u"Photos cannot import this media format. Save the file using the share sheet."_s);
    QCOMPARE(chinese.tavviGalleryError(TavviGalleryFailure::unexpected),
             u"相册保存失败，请尝试通过系统分享保存文件。"_s);
}

void TestTavviStrings::styleOptions_data()
{
    QTest::addColumn<Json>("styles");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("covers");

    // Each entry lacks something different: ink is complete, noir has no Chinese name and no
    // cover, and pop has no category and no cover. The rows below show what replaces each missing
    // part.
    const Json three = Json::array({{{"id", "ink"},
                                     {"category", "Painting"},
                                     {"en", "Ink wash"},
                                     {"zh", "水墨"},
                                     {"coverUrl", "https://example.com/ink.png"}},
                                    {{"id", "noir"}, {"category", "Film"}, {"en", "Noir"}},
                                    {{"id", "pop"}, {"en", "Pop art"}, {"zh", "波普"}}});
    // retro is not among the three styles, so it is added in front with its id as label and
    // without a cover, which makes four options. The project's current style can then still be
    // shown as selected.
    QTest::newRow("project style not listed: four options, the id first")
        << three << false << u"retro"_s << QStringList{u"retro"_s, u"ink"_s, u"noir"_s, u"pop"_s}
        << QStringList{u"retro"_s, u"Painting · Ink wash"_s, u"Film · Noir"_s, u"Pop art"_s}
        << QStringList{QString(), u"https://example.com/ink.png"_s, QString(), QString()};
    // noir has no Chinese name, so its label is built from the id, "Film · noir", and not from the
    // English "Noir". Without a category, pop shows its name alone, with no separator. As noir is
    // listed, no option is added.
    QTest::newRow("no zh label in Chinese")
        << three << true << u"noir"_s << QStringList{u"ink"_s, u"noir"_s, u"pop"_s}
        << QStringList{u"Painting · 水墨"_s, u"Film · noir"_s, u"波普"_s}
        << QStringList{u"https://example.com/ink.png"_s, QString(), QString()};
    // The id 4 is a number, and the entry is left out instead of being turned into "4".
    QTest::newRow("entry without a text id is skipped")
        << Json::array({{{"id", 4}, {"en", "Four"}}, {{"id", "ink"}, {"en", "Ink"}}}) << false
        << u"ink"_s << QStringList{u"ink"_s} << QStringList{u"Ink"_s} << QStringList{QString()};
    // Two rules in one row: an entry with an empty id is dropped, and a missing current style adds
    // no option in front. Only ink is left.
    QTest::newRow("empty ids are no options")
        << Json::array({{{"id", ""}, {"en", "Blank"}}, {{"id", "ink"}, {"en", "Ink"}}}) << false
        << QString() << QStringList{u"ink"_s} << QStringList{u"Ink"_s} << QStringList{QString()};
    QTest::newRow("no project style: no blank row first")
        << Json::array({{{"id", "ink"}, {"en", "Ink"}}}) << false << QString()
        << QStringList{u"ink"_s} << QStringList{u"Ink"_s} << QStringList{QString()};
    // Used when the session lists no styles. The order is checked along with the ids.
    const QStringList builtIn{u"xianxia-live-action"_s,
                              u"cel-anime"_s,
                              u"modern-urban-cinematic"_s,
                              u"historical-cinematic"_s};
    // cel-anime is one of the four, so it keeps its second place and is not added again in front.
    QTest::newRow("empty list: the built-in four")
        << Json::array() << false << u"cel-anime"_s << builtIn
        << QStringList{u"Eastern fantasy"_s,
                       u"Anime"_s,
                       u"Urban cinematic"_s,
                       u"Historical drama"_s}
        << QStringList(4, QString());
    QTest::newRow("empty list in Chinese")
        << Json::array() << true << u"xianxia-live-action"_s << builtIn
        << QStringList{u"东方仙侠"_s, u"日系动画"_s, u"都市电影"_s, u"古装叙事"_s}
        << QStringList(4, QString());
}

void TestTavviStrings::styleOptions()
{
    QFETCH(Json, styles);
    QFETCH(bool, chinese);
    QFETCH(QString, current);
    QFETCH(QStringList, values);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, covers);

    // Only the styles vary between rows; the organisation id is a fixed example.
    TavviSession session;
    session.orgId = u"org-1"_s;
    session.visualStyles = styles;
    const QList<TavviStyleOption> options = tavviStyleOptions(
        session, TavviStrings(chinese ? AppStrings::chinese() : AppStrings::english()), current);

    // Collecting the fields into lists first lets one comparison each check number, order and
    // content, and a failure names the index that differs.
    QStringList gotValues, gotLabels, gotCovers;
    for (const TavviStyleOption &option : options) {
        gotValues << option.value;
        gotLabels << option.label;
        gotCovers << option.coverUrl;
        // The value handed on by selectOption() must read back as the same text. If it does not,
        // QCOMPARE leaves the test here, before the lists are compared.
        QCOMPARE(option.selectOption().value.toString(), option.value);
    }
    QCOMPARE(gotValues, values);
    QCOMPARE(gotLabels, labels);
    // An absent cover is expected as a null string, but QString compares null and empty as equal,
    // so this does not tell the two apart.
    QCOMPARE(gotCovers, covers);
}

// QTEST_MAIN creates an application object before the tests run. The QLabel objects in languages()
// need one that supports widgets, so the guiless variant of the macro would not do.
QTEST_MAIN(TestTavviStrings)
#include "tst_tavvi_strings.moc"
